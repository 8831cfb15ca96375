// Opens arbitrary bytes, written to a file, as an MXF clip container and reads
// what the player reads: every frame's header and picture, the look block and
// the in-memory raw frame.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"

namespace {

constexpr uint64_t kMaxFrames = 64;
constexpr uint64_t kMaxBuffer = 64 << 20;

// The input file of this process, removed at exit.
struct InputFile {
  std::string path = "/tmp/lumora-fuzz-mxfcontainer-" + std::to_string(getpid()) + ".mxf";
  ~InputFile() { unlink(path.c_str()); }
};

std::string writeInput(const uint8_t* data, size_t size) {
  static const InputFile input;
  const std::string& path = input.path;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return {};
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  return path;
}

void readFrames(KovaFileIO::MxfContainer& container) {
  uint8_t header[KovaFileIO::MxfContainer::kHeaderSize];
  uint64_t frames = container.getDuration();
  for (uint64_t k = 0; k < frames && k < kMaxFrames; ++k) {
    try {
      container.readFrameHeader(k, header);
      uint64_t size = container.getFrameSize(k);
      if (size > kMaxBuffer) continue;
      std::vector<uint8_t> picture(size);
      container.readFrameData(k, picture.data(), int64_t(size));
    } catch (const ErrorValue&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = writeInput(data, size);
  if (path.empty()) return 0;
  try {
    KovaFileIO::MxfContainer container(path, nullptr);
    uint32_t first = 0, height = 0, width = 0;
    container.getDimensions(first, height, width);
    std::vector<uint8_t> look(container.getMetadataSize());
    container.readMetadata(look.data(), uint32_t(look.size()));
    readFrames(container);
    if (container.getFileBufferSize() <= kMaxBuffer) {
      std::vector<uint8_t> file(container.getFileBufferSize());
      container.readFile(0, file.data(), file.size());
    }
  } catch (const ErrorValue&) {
  }
  return 0;
}
