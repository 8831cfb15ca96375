#pragma once

#include <array>
#include <memory>
#include <string>

#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicMatrix3.h"

class ErrorValue;
struct _cms_curve_struct;

namespace LMR {

// What colour management needs of a display's matrix/TRC ICC profile: the
// chromaticities of its white and primaries as the display shows them (the
// colorants un-adapted from the profile connection space) and, per channel,
// the encoding that turns the light the display should emit into its code.
class IccDisplayProfile {
 public:
  IccDisplayProfile();
  ~IccDisplayProfile();
  IccDisplayProfile(const IccDisplayProfile&) = delete;
  IccDisplayProfile& operator=(const IccDisplayProfile&) = delete;

  // Reads the profile; on an error nothing of this object is usable.
  ErrorValue read(const std::string& path);

  const CameraImageCore::DoublePair& white() const { return mWhite; }
  // Red, green, blue.
  const CameraImageCore::DoublePair& primary(int channel) const { return mPrimaries[channel]; }
  // The code of one channel for linear light in [0, 1], by the inverse of its
  // tone curve evaluated in floating point: near black a power law rises so
  // steeply that a table over 16-bit light steps is hundreds of codes off.
  double encode(int channel, double linear) const;

  // The Bradford adaptation of XYZ colours from one white to another, as
  // profile makers adapt colorants; false when the whites are unusable.
  static bool adaptation(const double from[3], const double to[3], CameraImageCore::Matrix3& out);

 private:
  struct CurveFreer {
    void operator()(_cms_curve_struct* curve) const;
  };

  CameraImageCore::DoublePair mWhite;
  std::array<CameraImageCore::DoublePair, 3> mPrimaries;
  std::array<std::unique_ptr<_cms_curve_struct, CurveFreer>, 3> mEncodings;
};

}  // namespace LMR
