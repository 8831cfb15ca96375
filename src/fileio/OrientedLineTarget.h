#pragma once

#include <cstdint>

namespace Kova::Trelo {

// A row-major int32 array of width x height into which lines are written
// according to one of the eight DPX orientations.
struct OrientedLineTarget {
  int32_t* values;
  int32_t orientation;
  int32_t width;
  int32_t height;
  bool valid;

  // Copies line a (width values for orientations 0-3, height values for 4-7).
  void writeLine(const int32_t* source, int32_t a);
};

}  // namespace Kova::Trelo
