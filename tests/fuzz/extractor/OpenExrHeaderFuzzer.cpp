#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenExrUtil.h"
#include "metadata/MetaDataGroup.h"

// Header values size the library's buffers; an input that makes it ask for
// more than this is a finding, not a slow run (under the sanitizers every
// such allocation costs seconds). Flags given on the command line come later
// and win.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char limit[] = "-malloc_limit_mb=256";
  static std::vector<char*> arguments(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, limit);
  arguments.push_back(nullptr);
  *argc = int(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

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
  OpenExrUtil(path, &extractor, extractor.getFramelineOutput()).extractMetaData(groups);
  return 0;
}
