#pragma once

#include <cstdint>

namespace Nuq {

// What a loaded movie knows of itself; copied out whole by getInfo.
struct NuqMovieInfo {
  char codec[5];
  uint8_t dnxhd;
  int32_t rateCode;
  uint8_t timecodeFps;
  int32_t frameRate1000;
  int32_t soundFlag;  // 2 with sound, 0 without
  uint64_t sourceIn;
  uint64_t sourceOut;
  uint64_t aux1In;
  uint64_t aux1Out;
  uint64_t aux2In;
  uint64_t aux2Out;
  uint64_t fileSize;
  uint32_t frameCount;
  uint32_t durationSeconds;
  uint32_t width;
  uint32_t height;
  // The video sample description's colour matrix code; 0 when it names none.
  int32_t matrixCoefficients;
};

}  // namespace Nuq
