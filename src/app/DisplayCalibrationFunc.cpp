#include "app/DisplayCalibrationFunc.h"

#include <algorithm>
#include <cmath>

#include "app/IccDisplayProfile.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace LMR {

namespace {

using CameraImageCore::Matrix3;

// The XYZ of a white chromaticity at luminance 1.
void whiteXyz(const CameraImageCore::DoublePair& w, double xyz[3]) {
  xyz[0] = w.x / w.y;
  xyz[1] = 1.0;
  xyz[2] = (1.0 - w.x - w.y) / w.y;
}

bool isUsable(const Matrix3& m) {
  for (double v : m.m) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

// Little CMS relates two matrix/TRC profiles through the connection space,
// each adapted to it with Bradford, which amounts to one Bradford adaptation
// between the two whites; so does this conversion, for any pair of whites,
// and the target's white stays the display's white.
DisplayCalibrationFunc::DisplayCalibrationFunc(const CameraImageCore::DisplayColorSpace& target,
                                               const IccDisplayProfile& display)
    : mProfile(display), mDecoding(target.eotf(true)) {
  // Linear: the channels' own curves encode after the conversion.
  const CameraImageCore::DisplayColorSpace displaySpace(display.white(), display.primary(0), display.primary(1),
                                                        display.primary(2), CameraImageCore::DisplayColorSpace::kLinear,
                                                        1.0, "", nullptr);
  double targetToXyz[9], displayToXyz[9], from[3], to[3];
  target.rgbToXyz(targetToXyz);
  displaySpace.rgbToXyz(displayToXyz);
  whiteXyz(target.white(), from);
  whiteXyz(display.white(), to);
  Matrix3 adaptation, xyzToDisplay, adapted;
  bool ok = false;
  Matrix3::inverse(Matrix3(displayToXyz), xyzToDisplay, ok);
  ok = IccDisplayProfile::adaptation(from, to, adaptation) && ok;
  adaptation.multiply(Matrix3(targetToXyz), adapted);
  xyzToDisplay.multiply(adapted, mConversion);
  if (!ok || !isUsable(mConversion))
    throw CameraImageCore::CicSignal(3, "DisplayCalibrationFunc", "the display's white or primaries are unusable");
}

DisplayCalibrationFunc::~DisplayCalibrationFunc() = default;

void DisplayCalibrationFunc::eval(double r, double g, double b, double& outR, double& outG, double& outB) const {
  double linear[3];
  mConversion.apply(mDecoding->eval(r), mDecoding->eval(g), mDecoding->eval(b), linear[0], linear[1], linear[2]);
  outR = mProfile.encode(0, std::clamp(linear[0], 0.0, 1.0));
  outG = mProfile.encode(1, std::clamp(linear[1], 0.0, 1.0));
  outB = mProfile.encode(2, std::clamp(linear[2], 0.0, 1.0));
}

}  // namespace LMR
