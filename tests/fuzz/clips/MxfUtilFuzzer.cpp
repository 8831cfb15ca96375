// MXF metadata by pattern search over a file of the input: the static XML,
// its keys and version, and the frame estimate.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "clips/mxfmeta/MxfUtil.h"
#include "metadata/MetaDataInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/lumora-fuzz-mxfutil-" + std::to_string(getpid()) + ".mxf";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  MetaDataInterface owner;
  MxfUtil util(path, &owner);
  util.readStaticKeys(util.findStaticMetadata());
  util.estimateFrameCount();
  return 0;
}
