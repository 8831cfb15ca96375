#pragma once

#include <memory>

#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/maths/cicMatrix3.h"

namespace CameraImageCore {
class DisplayColorSpace;
class LutFunc;
}  // namespace CameraImageCore

namespace LMR {

class IccDisplayProfile;

// Code values of a look's target colour space to the code values a display
// needs to show them: decoded, converted into the display's linear primaries
// with the Bradford adaptation from the target's white to the display's
// (clamped), and encoded with each channel's own inverse tone curve. Both the
// target space and the profile are borrowed.
class DisplayCalibrationFunc : public CameraImageCore::LutFunc3D {
 public:
  // Throws CameraImageCore::CicSignal when the whites or primaries are unusable.
  DisplayCalibrationFunc(const CameraImageCore::DisplayColorSpace& target, const IccDisplayProfile& display);
  ~DisplayCalibrationFunc() override;

  void eval(double r, double g, double b, double& outR, double& outG, double& outB) const override;

 private:
  const IccDisplayProfile& mProfile;
  const CameraImageCore::LutFunc* mDecoding;
  CameraImageCore::Matrix3 mConversion;
};

}  // namespace LMR
