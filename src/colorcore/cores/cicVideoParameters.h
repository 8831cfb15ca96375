#pragma once

#include <cstdint>

#include "colorcore/cicIds.h"

namespace CameraImageCore {

// The look's video parameters as one 84-byte record in host byte order: tone
// map (knee, black gamma), video gamma and saturation, saturation by hue, and
// video slope, gamma and pedestal per channel, in the order of kIds.
struct VideoParameters {
  static constexpr int kCount = 19;
  static constexpr uint32_t kSize = 84;
  static constexpr uint16_t kVersion = 1;
  static constexpr int kIds[kCount] = {ParameterId::kKnee,
                                       ParameterId::kBlackGamma,
                                       ParameterId::kVideoGamma,
                                       ParameterId::kVideoSaturation,
                                       ParameterId::kSaturationRed,
                                       ParameterId::kSaturationYellow,
                                       ParameterId::kSaturationGreen,
                                       ParameterId::kSaturationCyan,
                                       ParameterId::kSaturationBlue,
                                       ParameterId::kSaturationMagenta,
                                       ParameterId::kVideoSlopeRed,
                                       ParameterId::kVideoSlopeGreen,
                                       ParameterId::kVideoSlopeBlue,
                                       ParameterId::kVideoGammaRed,
                                       ParameterId::kVideoGammaGreen,
                                       ParameterId::kVideoGammaBlue,
                                       ParameterId::kVideoPedestalRed,
                                       ParameterId::kVideoPedestalGreen,
                                       ParameterId::kVideoPedestalBlue};

  uint32_t size = kSize;
  uint16_t version = kVersion;
  uint16_t revision = 0;
  float values[kCount] = {};
};

static_assert(sizeof(VideoParameters) == VideoParameters::kSize);

}  // namespace CameraImageCore
