#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "colorcore/curves/cicLutInverse.h"
#include "colorcore/maths/cicMath.h"

class ErrorValue;

namespace LMR {

// What colour management needs of a display's matrix/TRC ICC profile: the
// chromaticities of its white and primaries as the display shows them (the
// colorants un-adapted from the profile connection space) and, per channel,
// its tone curve and the curve's inverse as 65536-entry 16-bit tables.
class IccDisplayProfile {
 public:
  static constexpr int kCurveSize = 65536;

  IccDisplayProfile();
  ~IccDisplayProfile();
  IccDisplayProfile(const IccDisplayProfile&) = delete;
  IccDisplayProfile& operator=(const IccDisplayProfile&) = delete;

  // Reads the profile; on an error nothing of this object is usable.
  ErrorValue read(const std::string& path);

  const CameraImageCore::DoublePair& white() const { return mWhite; }
  // Red, green, blue.
  const CameraImageCore::DoublePair& primary(int channel) const { return mPrimaries[channel]; }
  // The display's decoding (forward table) and encoding (inverse table) of one channel.
  const CameraImageCore::LutInverse& curve(int channel) const { return mCurves[channel]; }

 private:
  CameraImageCore::DoublePair mWhite;
  std::array<CameraImageCore::DoublePair, 3> mPrimaries;
  std::array<std::vector<uint16_t>, 3> mForward;
  std::array<std::vector<uint16_t>, 3> mInverse;
  std::array<CameraImageCore::LutInverse, 3> mCurves;
};

}  // namespace LMR
