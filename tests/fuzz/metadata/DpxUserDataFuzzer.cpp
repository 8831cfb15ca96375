#include <cstddef>
#include <cstdint>
#include <string>

#include "MemoryFile.h"
#include "base/ErrorValue.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/RawConverterMetaData.h"
#include "metadata/RawHeaderReaders.h"

namespace {

// A text field holds its text and zeros after it.
bool zeroPadded(const char* field, size_t width) {
  size_t at = 0;
  while (at < width && field[at] != '\0') ++at;
  for (; at < width; ++at)
    if (field[at] != '\0') return false;
  return true;
}

}  // namespace

// The input is a DPX file; both readers of the maker's user data walk it.
// The settings text cannot be longer than the file, a LUT is 6144 bytes and
// the snapshot's texts are zero-padded fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    MemoryFile file(data, size);
    if (file.get() == nullptr) return 0;
    KovaRawHeader holder;
    bool rendererFound = false;
    RawConverterMetaData record{};
    std::string text;
    (void)readMetadataFromDpxFile(holder, rendererFound, record, text, file.get());
    if (text.size() > size || (holder.lutData() != nullptr && holder.lutSize() != 6144)) __builtin_trap();
  }
  MemoryFile file(data, size);
  bool found = false;
  KorinMetadataRecord snapshot{};
  (void)readMetadataFromDpxFile(found, snapshot, file.get());
  for (const char* field : {snapshot.lookName, snapshot.exposureIndex, snapshot.whiteBalance, snapshot.colorGamma})
    if (!zeroPadded(field, 32)) __builtin_trap();
  if (!zeroPadded(snapshot.creator, sizeof snapshot.creator)) __builtin_trap();
  return 0;
}
