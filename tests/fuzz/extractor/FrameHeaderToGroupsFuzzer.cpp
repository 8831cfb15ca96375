#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "extractor/HeaderGroups.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"

// The input as a raw frame file: its first 4096 bytes the header (unset
// bytes beyond a short input), the whole input the stream the look block
// and video parameters are read from at the header's offsets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MetaDataExtractor extractor;
  KovaRawHeader holder;
  auto& header = holder.fileHeader();
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  std::memcpy(header.bytes, data, size < sizeof header.bytes ? size : sizeof header.bytes);
  std::vector<uint8_t> file(data, data + size);
  std::FILE* stream = size > 0 ? fmemopen(file.data(), file.size(), "rb") : nullptr;
  for (bool hex : {false, true}) {
    extractor.setHexOutput(hex);
    std::vector<MetaDataGroup> groups;
    HeaderGroups(extractor).frameHeaderToGroups(holder, groups, stream);
  }
  if (stream != nullptr) std::fclose(stream);
  return 0;
}
