#pragma once

#include <array>
#include <cstdint>

#include "colorcore/cores/cicLookParameterTable.h"

namespace CameraImageCore {

// The look's video parameters as one record in host byte order: a header,
// then one float per parameter, in the places the look table gives them.
struct VideoParameters {
  static constexpr int kCount = static_cast<int>(LookParameterTable::kRecordCount);
  static constexpr uint32_t kSize = 8 + 4 * kCount;
  static constexpr uint16_t kVersion = 1;
  static constexpr std::array<int, kCount> kIds = LookParameterTable::recordIds();

  uint32_t size = kSize;
  uint16_t version = kVersion;
  uint16_t revision = 0;
  float values[kCount] = {};
};

static_assert(sizeof(VideoParameters) == VideoParameters::kSize);

}  // namespace CameraImageCore
