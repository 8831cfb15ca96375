/*
 * Maps chroma through a six-knot spline loaded from one of four presets, then multiplies by a gain
 * that presets and reset leave alone.
 */
#include "colorcore/curves/cicChromaCurve.h"

#include <cmath>

namespace CameraImageCore {

namespace {

constexpr int kKnots = 6;

struct Preset {
  double x[kKnots];
  double y[kKnots];
  double slope[kKnots];
};

// Presets 0 to 2 share their first three knots and part only from the fourth, at 0.3392.
constexpr Preset kPresets[4] = {
    {{0, 0.0588, 0.2002, 0.3392, 0.5077, 1},
     {0, 0.1, 0.3353, 0.4724, 0.4888, 0.5},
     {1.70068027, 1.67482517, 1.3743828, 0.36, 0.01376755, 0.02}},
    {{0, 0.0588, 0.2002, 0.3392, 0.5077, 1},
     {0, 0.1, 0.3353, 0.518, 0.6628, 0.7},
     {1.70068027, 1.67482517, 1.3743828, 1.159, 0.1387675, 0.087}},
    {{0, 0.0588, 0.2002, 0.3392, 0.5077, 1},
     {0, 0.1, 0.3353, 0.518, 0.7008, 1},
     {1.70068027, 1.67482517, 1.3743828, 1.159, 1, 0.487}},
    {{0, 0.02, 0.1, 0.2, 0.6, 1},
     {0, 0.02, 0.11, 0.21, 0.605, 1},
     {1, 1.008, 1.006, 0.992, 0.983, 1}},
};

}  // namespace

ChromaCurve::ChromaCurve() : spline_(kKnots) { reset(); }

// The gain acts after the preset's limit: full chroma in preset 0 gives 0.5, or 0.6 with a gain of
// 1.2. A NaN product comes out as 0.
double ChromaCurve::eval(double chroma) const {
  return std::fmax(0.0, spline_.evaluate(chroma) * gain_);
}

void ChromaCurve::setPreset(int preset) {
  const Preset& p = kPresets[preset >= 1 && preset <= 3 ? preset : 0];
  for (int i = 0; i < kKnots; ++i) {
    spline_.setKnotX(i, p.x[i], false);
    spline_.setKnotY(i, p.y[i], false);
    spline_.setKnotSlope(i, p.slope[i], false);
  }
  spline_.computeCoefficients();
}

void ChromaCurve::reset() { setPreset(0); }

}  // namespace CameraImageCore
