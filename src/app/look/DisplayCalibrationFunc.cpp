#include "app/look/DisplayCalibrationFunc.h"

#include <algorithm>

#include "app/look/IccDisplayProfile.h"
#include "colorcore/functions3d/cicColorConversionFunc.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace LMR {

DisplayCalibrationFunc::DisplayCalibrationFunc(const CameraImageCore::DisplayColorSpace& target,
                                               const IccDisplayProfile& display)
    : mProfile(display) {
  // Linear: the channels' own curves encode after the conversion.
  mDisplaySpace = std::make_unique<CameraImageCore::DisplayColorSpace>(
      display.white(), display.primary(0), display.primary(1), display.primary(2),
      CameraImageCore::DisplayColorSpace::kLinear, 1.0, "", nullptr);
  mConversion = std::make_unique<CameraImageCore::ColorConversionFunc>(&target, mDisplaySpace.get());
  mConversion->prepare(true);
  // Whites closer than the conversion's adaptation threshold are not
  // adapted: scale so that the target's white is the display's white.
  double white[3];
  mConversion->eval(1.0, 1.0, 1.0, white[0], white[1], white[2]);
  for (int c = 0; c < 3; ++c) mWhiteGain[c] = white[c] > 0.0 ? 1.0 / white[c] : 1.0;
}

DisplayCalibrationFunc::~DisplayCalibrationFunc() = default;

void DisplayCalibrationFunc::eval(double r, double g, double b, double& outR, double& outG, double& outB) const {
  double linear[3];
  mConversion->eval(r, g, b, linear[0], linear[1], linear[2]);
  outR = mProfile.curve(0).inverse(std::min(linear[0] * mWhiteGain[0], 1.0));
  outG = mProfile.curve(1).inverse(std::min(linear[1] * mWhiteGain[1], 1.0));
  outB = mProfile.curve(2).inverse(std::min(linear[2] * mWhiteGain[2], 1.0));
}

}  // namespace LMR
