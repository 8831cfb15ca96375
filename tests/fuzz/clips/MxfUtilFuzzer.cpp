// MXF metadata by pattern search over a file of the input: the static XML,
// its keys and version, the frame estimate and the per-frame scan with its
// headers and groups.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "clips/mxfmeta/MxfUtil.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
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
  util.setUseDynamicMetadata(true);
  util.setExtendedMetadata(size % 2 == 0);
  std::vector<std::vector<MetaDataGroup>> groups;
  std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
  util.readDynamicMetadata(groups, headers, 0, true);
  return 0;
}
