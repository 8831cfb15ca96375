/*
 * Selects a seven-knot luminance curve by peak luminance and level. Both setters store their value
 * and call rebuild, which writes the three lower knots shared by all targets and the four upper
 * knots of the matching table row. The knot positions are set once in the constructor, and eval
 * clamps the result to [0, 1].
 */
#include "colorcore/curves/cicLumaCurve.h"

#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

constexpr int kLumaKnots = 7;
constexpr double kLumaX[kLumaKnots] = {0, 0.05, 0.0927, 0.39, 0.57, 0.8, 1};

// Values and slopes of knots 3 to 6.
struct Upper {
  double y[4];
  double slope[4];
};

// One row per peak luminance, with the upper knots for each level and the signal location and text
// used when the level matches neither.
struct Peak {
  double luminance;
  Upper level100;
  Upper level200;
  const char* where;
  const char* message;
};

// Within a row both levels end on the same value at input 1, for example 0.751 at peak 1000.
const Peak kPeaks[3] = {
    {1000.0,
     {{0.335, 0.519, 0.686, 0.751}, {1.1174062, 0.9009268, 0.5192989, 0.062}},
     {{0.38, 0.58, 0.716, 0.751}, {1.2734062, 0.9009268, 0.3342989, 0.062}},
     CIC_WHERE("cicLumaCurve", 77),
     "Illegal value"},
    {2000.0,
     {{0.335, 0.519, 0.718, 0.83}, {1.1174062, 0.9559268, 0.749, 0.334}},
     {{0.38, 0.58, 0.75, 0.83}, {1.2734062, 0.9559268, 0.65, 0.3}},
     CIC_WHERE("cicLumaCurve", 121),
     "Illigal value"},
    {4000.0,
     {{0.335, 0.519, 0.733, 0.9}, {1.1174062, 0.9559268, 0.9060465, 0.685}},
     {{0.38, 0.58, 0.78, 0.9}, {1.2734062, 0.9559268, 0.76, 0.5}},
     CIC_WHERE("cicLumaCurve", 164),
     "Illegal value"},
};

}  // namespace

LumaCurve::LumaCurve() : spline_(kLumaKnots) {
  for (int i = 0; i < kLumaKnots; ++i) spline_.setKnotX(i, kLumaX[i], false);
  try {
    rebuild();
  } catch (const CicSignal& signal) {
    cicReportSignal(signal);
  }
}

double LumaCurve::eval(double luma) const {
  return clampValue(spline_.evaluate(luma), 0.0, 1.0);
}

void LumaCurve::setLevel(double level) {
  level_ = level;
  rebuild();
}

void LumaCurve::setPeakLuminance(double peak) {
  peakLuminance_ = peak;
  rebuild();
}

void LumaCurve::rebuild() {
  for (const Peak& peak : kPeaks) {
    // The match is exact: a peak of 1500 fits no row, so the loop writes nothing and the
    // coefficients are computed from the existing knots.
    if (peakLuminance_ != peak.luminance) continue;
    const Upper* upper = level_ == 100.0 ? &peak.level100 : level_ == 200.0 ? &peak.level200 : nullptr;
    // Thrown before any knot is written, so the previous curve stays whole.
    if (upper == nullptr) throw CicSignal(3, peak.where, peak.message);
    const double lowerY[3] = {0, 0.0015, 0.0183};
    const double lowerSlope[3] = {0.002, 0.1111111, 0.8904359};
    for (int i = 0; i < 3; ++i) {
      spline_.setKnotY(i, lowerY[i], false);
      spline_.setKnotSlope(i, lowerSlope[i], false);
    }
    for (int i = 0; i < 4; ++i) {
      spline_.setKnotY(3 + i, upper->y[i], false);
      spline_.setKnotSlope(3 + i, upper->slope[i], false);
    }
    break;
  }
  spline_.computeCoefficients();
}

}  // namespace CameraImageCore
