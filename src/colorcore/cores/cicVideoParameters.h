#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "colorcore/cores/cicLookParameterTable.h"

namespace CameraImageCore {

// The look's video parameters as one record in host byte order: a header,
// then one float per parameter, in the places the look table gives them.
// Clips and look files store it, and readers take its size and version as
// its layout.
struct VideoParameters {
  static constexpr int kCount = static_cast<int>(LookParameterTable::kRecordCount);
  static constexpr uint32_t kHeaderSize = 8;
  static constexpr uint32_t kSize = kHeaderSize + 4 * kCount;
  static constexpr uint16_t kVersion = 1;
  static constexpr std::array<int, kCount> kIds = LookParameterTable::recordIds();

  // The byte offset of a recorded parameter's value; an id the record does
  // not hold fails to compile.
  static consteval size_t valueOffset(int id) {
    const size_t index = LookParameterTable::indexOf(id);
    if (index == LookParameterTable::kRowCount || LookParameterTable::kRows[index].recordSlot < 0) {
      throw "not a parameter of the video record";
    }
    return kHeaderSize + 4 * static_cast<size_t>(LookParameterTable::kRows[index].recordSlot);
  }

  uint32_t size = kSize;
  uint16_t version = kVersion;
  uint16_t revision = 0;
  float values[kCount] = {};
};

static_assert(sizeof(VideoParameters) == VideoParameters::kSize);
// The size follows the table, the version does not: version 1 holds 19
// values, and a value more needs a new version (and the stored version 1
// still read).
static_assert(VideoParameters::kVersion == 1 && VideoParameters::kCount == 19,
              "the video record's layout moved without its version");

}  // namespace CameraImageCore
