#pragma once

#include "tobel/vec.h"

namespace Tobel {

// One sampled filter kernel: taps at the integer positions 0 .. N-1 and the
// sub-pixel shifts (in input pixels) added to every tap position of the
// horizontal and of the vertical kernel built from it.
struct DownsampleFilter {
  vec<double> taps;
  double shiftX = 0.0;
  double shiftY = 0.0;
};

}  // namespace Tobel
