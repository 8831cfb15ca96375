#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/RootInformation.h"

// The input (cut or zero-padded to 4096 bytes) is a header: the root block
// gives exactly four rows, each with its "Hex" attribute.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KovaRawMeta::KovaFileHeaderV3 header{};
  std::memcpy(header.bytes, data, size < sizeof header.bytes ? size : sizeof header.bytes);
  std::vector<MetaDataEntry> entries;
  KovaRawMeta::rootInformationToEntries(header, entries, true);
  if (entries.size() != 4) __builtin_trap();
  for (const MetaDataEntry& entry : entries)
    if (entry.attributes.at("Hex").size() != 11 || entry.value.empty()) __builtin_trap();
  KovaRawHeader holder;
  KovaRawMeta::copyFileHeader(holder.fileHeader(), header);
  (void)holder.hasLook();
  return 0;
}
