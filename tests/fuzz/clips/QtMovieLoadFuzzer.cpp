// The movie reader's load, getters and frame reads over a file of the input.
#include "clips/quicktime/NuqQtPlaybackMovie.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps parallel fuzzers apart; each run overwrites the file.
  static const std::string path = "/tmp/lumora-fuzz-qtmovie-" + std::to_string(getpid()) + ".mov";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  Nuq::NuqQtPlaybackMovie movie;
  // Getters and reads run only after a successful load.
  if (movie.load(path) == 0) {
    const uint32_t count = movie.getInfo().frameCount;
    for (uint32_t n = 0; n < count && n < 4; ++n) {
      const uint32_t frameSize = movie.getFrameSize(n);
      // Frames above 16 MiB are skipped before the buffer is allocated, since the size comes from
      // the input.
      if (frameSize > (1u << 24)) continue;
      std::vector<char> frame(frameSize);
      movie.readFrame(n, frame.data());
    }
    // Outside the loop, so also reached with zero frames.
    movie.sourceTimecodeInText();
    movie.getAudioOffset(0);
  }
  return 0;
}
