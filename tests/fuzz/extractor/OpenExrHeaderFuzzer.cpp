#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenExrUtil.h"
#include "metadata/MetaDataGroup.h"

// Arbitrary bytes as an .exr file: the reader must give groups or false with a
// message, never crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/lumora-fuzz-" + std::to_string(getpid()) + ".exr";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  MetaDataExtractor extractor;
  std::vector<MetaDataGroup> groups;
  OpenExrUtil(path, &extractor).extractMetaData(groups);
  return 0;
}
