#pragma once
// Drives one clip reader through its whole interface over a file of the
// input: open, info, the first, middle and last frame and their metadata,
// each frame read into the reader's own image and into offered rows.
// Refusals are ErrorValue; anything else (a crash, a hang, another
// exception) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "clips/reader/ClipReaderRegistry.h"

namespace ClipReaderFuzz {

inline int run(const uint8_t* data, size_t size, const char* extension) {
  static const std::string path = "/tmp/lumora-fuzz-clipreader-" + std::to_string(getpid()) + extension;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    const auto reader = Clips::ClipReaderRegistry::open(path);
    const Clips::ClipInfo& info = reader->info();
    Clips::ClipImage image;
    Clips::ClipImage intoRows;
    std::vector<uint16_t> rows;
    intoRows.rgbRows = [&rows](uint32_t width, uint32_t height) {
      rows.assign(size_t(width) * height * 3, 0);
      return rows.data();
    };
    for (int index : {0, info.frameCount / 2, info.frameCount - 1}) {
      for (Clips::ClipImage* target : {&image, &intoRows}) {
        try {
          reader->frameMetadata(index);
          reader->readFrame(index, *target);
        } catch (const ErrorValue&) {
        }
      }
    }
  } catch (const ErrorValue&) {
  }
  return 0;
}

}  // namespace ClipReaderFuzz
