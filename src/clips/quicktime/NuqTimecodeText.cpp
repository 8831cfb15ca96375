/*
 * Maps frame rates to the codes 0 to 8 and turns frame counts into timecode. Text and byte fields
 * both come from split, so they agree.
 */
#include "clips/quicktime/NuqTimecodeText.h"

#include "base/LogFrontEnds.h"
#include "base/StringFunctions.h"

namespace Nuq {

namespace {

// Indexed by rate code: the order must match the results of rateCodeFromTimeScale, and the length
// the bound in rateFromCode.
constexpr NuqRate kRates[] = {
    {23976, 24000, 1001, 24}, {24000, 24, 1, 24}, {25000, 25, 1, 25},   {29970, 30000, 1001, 30}, {30000, 30, 1, 30},
    {48000, 48, 1, 48},       {50000, 50, 1, 50}, {59940, 5994, 100, 60}, {60000, 60, 1, 60},
};

// At code 2 (25 fps), 93784 frames give 1 hour with 3784 left, 2 minutes with 784 left, then 31
// seconds and 9 frames: 01:02:31:09. Hours start again at 0 after 23.
void split(uint64_t frameCount, int32_t rateCode, uint32_t out[4]) {
  NuqRate rate{};
  uint32_t fps = 1;
  if (rateFromCode(rateCode, rate))
    fps = rate.textFps;
  else
    logWarning("invalid fps %d", rateCode);
  const auto count = static_cast<uint32_t>(frameCount);
  const uint32_t hours = count / (fps * 3600);
  uint32_t rest = count - hours * fps * 3600;
  const uint32_t minutes = rest / (fps * 60);
  rest -= minutes * fps * 60;
  out[0] = hours % 24;
  out[1] = minutes % 60;
  out[2] = (rest / fps) % 60;
  out[3] = rest % fps;
}

}  // namespace

bool rateFromCode(int32_t rateCode, NuqRate& rate) {
  if (rateCode < 0 || rateCode > 8) return false;
  rate = kRates[rateCode];
  return true;
}

// Fractional rates are matched by range because their quotients are inexact: 24000 / 1001 is about
// 23.976, hence code 0. A zero frameDuration gives infinity or NaN, which matches nothing and
// returns -1.
int32_t rateCodeFromTimeScale(uint32_t timeScale, uint32_t frameDuration) {
  const double r = static_cast<double>(timeScale) / frameDuration;
  if (r > 23 && r < 24) return 0;
  if (r == 24) return 1;
  if (r == 25) return 2;
  if (r > 29 && r < 30) return 3;
  if (r == 30) return 4;
  if (r == 48) return 5;
  if (r == 50) return 6;
  if (r > 59 && r < 60) return 7;
  if (r == 60) return 8;
  return -1;
}

std::string timecodeText(uint64_t frameCount, int32_t rateCode) {
  uint32_t f[4];
  split(frameCount, rateCode, f);
  return formatString("%02i:%02i:%02i:%02i", static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]),
                      static_cast<int>(f[3]));
}

void timecodeFields(uint64_t frameCount, int32_t rateCode, uint8_t fields[4]) {
  uint32_t f[4];
  split(frameCount, rateCode, f);
  for (int i = 0; i < 4; ++i) fields[i] = static_cast<uint8_t>(f[i]);
}

}  // namespace Nuq
