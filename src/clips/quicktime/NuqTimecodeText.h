#pragma once

#include <cstdint>
#include <string>

namespace Nuq {

// Rate codes of the movie reader, 0 (23.976) to 8 (60).
struct NuqRate {
  int32_t frameRate1000;
  uint32_t numerator;
  uint32_t denominator;
  uint32_t textFps;
};

// The code's entry; false for an unknown code.
bool rateFromCode(int32_t rateCode, NuqRate& rate);
// The code of timeScale / frameDuration, or -1 when it is none of the nine.
int32_t rateCodeFromTimeScale(uint32_t timeScale, uint32_t frameDuration);

// "hh:mm:ss:ff" of a frame count (its low 32 bits) at the code's whole frame
// rate, never drop-frame; an unknown code logs "invalid fps %d" and counts at
// one frame per second.
std::string timecodeText(uint64_t frameCount, int32_t rateCode);
// The same four numbers as bytes.
void timecodeFields(uint64_t frameCount, int32_t rateCode, uint8_t fields[4]);

}  // namespace Nuq
