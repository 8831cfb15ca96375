#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "extractor/LookCollector.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KovaRawHeader.h"

// The first 4096 bytes as a raw frame's camera header, the rest as the look
// LUT data read with it: both look collections and the tone-map unpacking
// must take any values without reading past the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KovaRawHeader holder;
  auto& header = holder.fileHeader();
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  const size_t headerBytes = size < sizeof header.bytes ? size : sizeof header.bytes;
  std::memcpy(header.bytes, data, headerBytes);
  if (size > headerBytes) holder.setLut(data + headerBytes, static_cast<uint32_t>(size - headerBytes));
  MetaDataExtractor extractor;
  std::vector<LookFileRecord> looks;
  std::map<int, LookNameRecord> names;
  extractor.lookCollector().collectLookXml(0, holder, looks);
  extractor.lookCollector().collectLookName(0, holder, names, "frame");
  LookCollector::unpackToneMapLut(data + headerBytes, size - headerBytes);
  return 0;
}
