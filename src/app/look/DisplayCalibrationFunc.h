#pragma once

#include <memory>

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {
class ColorConversionFunc;
class DisplayColorSpace;
}  // namespace CameraImageCore

namespace LMR {

class IccDisplayProfile;

// Code values of a look's target colour space to the code values a display
// needs to show them: decoded, converted into the display's linear primaries
// (clamped), white kept white, and encoded with each channel's own inverse
// tone curve. Both the
// target space and the profile are borrowed.
class DisplayCalibrationFunc : public CameraImageCore::LutFunc3D {
 public:
  // Throws CameraImageCore::CicSignal when the display's white is unusable.
  DisplayCalibrationFunc(const CameraImageCore::DisplayColorSpace& target, const IccDisplayProfile& display);
  ~DisplayCalibrationFunc() override;

  void eval(double r, double g, double b, double& outR, double& outG, double& outB) const override;

 private:
  const IccDisplayProfile& mProfile;
  std::unique_ptr<CameraImageCore::DisplayColorSpace> mDisplaySpace;
  std::unique_ptr<CameraImageCore::ColorConversionFunc> mConversion;
  double mWhiteGain[3] = {1.0, 1.0, 1.0};
};

}  // namespace LMR
