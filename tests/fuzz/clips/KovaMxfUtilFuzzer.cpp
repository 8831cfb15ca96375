// The extractor's MXF utility over a file of the input: the open, every
// frame's header, picture bytes, raw frame with look and metadata groups (at
// most 16), and the sound export.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/lumora-fuzz-kovamxfutil-" + std::to_string(getpid());
  FILE* file = std::fopen((path + ".mxf").c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  MetaDataInterface owner;
  try {
    KovaMxfUtil util(path + ".mxf", &owner);
    const uint64_t frames = util.getDuration();
    for (uint64_t k = 0; k < frames && k < 16; ++k) {
      uint8_t header[4096] = {};
      util.readFrameHeader(k, header);
      uint8_t* bytes = nullptr;
      uint64_t offset = 0, length = 0;
      if (util.readFrameData(k, &bytes, &offset, &length) == 0) delete[] bytes;
      bytes = nullptr;
      util.readLookData(k, header, &bytes, &length);
      delete[] bytes;
      std::vector<MetaDataGroup> groups;
      util.fillFrameMetadata(header, groups, k);
    }
    util.loadTrackMetadata();
    if (frames < 64) util.extractAudio(path);
  } catch (const ErrorValue&) {
  }
  for (int channel = 0; channel < 32; ++channel) {
    char name[64];
    std::snprintf(name, sizeof name, ".%02d.wav", channel);
    ::unlink((path + name).c_str());
  }
  return 0;
}
