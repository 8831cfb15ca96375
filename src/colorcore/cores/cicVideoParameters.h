#pragma once

#include <cstdint>

namespace CameraImageCore {

// The look's video parameters as one 84-byte record in host byte order:
// tone map (4002, 4001), video gamma and saturation (5051, 5040), saturation
// by hue (5061-5066), video slope, gamma and pedestal (5067-5075).
struct VideoParameters {
  static constexpr int kCount = 19;
  static constexpr uint32_t kSize = 84;
  static constexpr uint16_t kVersion = 1;
  static constexpr int kIds[kCount] = {4002, 4001, 5051, 5040, 5061, 5062, 5063,
                                       5064, 5065, 5066, 5067, 5068, 5069, 5070,
                                       5071, 5072, 5073, 5074, 5075};

  uint32_t size = kSize;
  uint16_t version = kVersion;
  uint16_t revision = 0;
  float values[kCount] = {};
};

static_assert(sizeof(VideoParameters) == VideoParameters::kSize);

}  // namespace CameraImageCore
