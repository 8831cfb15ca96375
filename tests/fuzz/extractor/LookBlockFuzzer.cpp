#include <cstdint>
#include <cstring>

#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/RecordedLook.h"
#include "metadata/KovaFileHeaderV3.h"

// The first 4096 bytes as frame 0's camera header (unset bytes beyond a short
// input), the rest as the look data its block offset and size point into:
// the look import must refuse what does not fit, never read or write past
// either buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MetaDataExtractor extractor;
  static CameraImageCore::NoCamImageCore core(1, 3);
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  const size_t headerBytes = size < sizeof header.bytes ? size : sizeof header.bytes;
  std::memcpy(header.bytes, data, headerBytes);
  RecordedLook(extractor.parts()).applyRecordedLook(header, data + headerBytes, size - headerBytes, core);
  return 0;
}
