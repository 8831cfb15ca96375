// Colour management: the display calibration LUT from an ICC profile.
#include "app/look/DisplayCalibrationFunc.h"
#include "app/look/IccDisplayProfile.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "colorcore/errors/cicAttempt.h"

namespace LMR {

// Builds the display calibration table from the look's target colour space and an ICC profile,
// then reports success or failure through colorManagementChanged. The table is computed into a
// local and stored before the signal, so listeners told true find the new one in mCalibrationLut.
void LookModel::cmsCalculate(const std::string& iccPath) {
  // The program's trace of each calibration; log readers match it, so it
  // stays as it is.
  logDebug("Start LookModel::cmsCalculate - targetColorSpaceName: %s", getTargetColorSpaceName().c_str());
  Lut3d lut;
  const ErrorValue result =
      iccPath.empty() ? ErrorValue("No ICC profile is set.") : computeCalibrationLut(iccPath, lut);
  if (result.isError) {
    logDebug("No calibration from the display profile: %s", result.message.c_str());
    // An empty path or a failed computation ends here, with mCalibrationLut still holding its
    // earlier table.
    colorManagementChanged(false);
    return;
  }
  mCalibrationLut = lut;
  colorManagementChanged(true);
}

ErrorValue LookModel::computeCalibrationLut(const std::string& iccPath, Lut3d& lut) const {
  IccDisplayProfile profile;
  ErrorValue result = profile.read(iccPath);
  if (result.isError) return result;
  const CameraImageCore::DisplayColorSpace* target = getTargetColorSpaceEntry();
  if (target == nullptr) return ErrorValue("The look has no target colour space.");

  // Casting the first factor makes the whole product size_t; each lattice point then takes three
  // 16-bit samples.
  const size_t points = static_cast<size_t>(kLutSize) * kLutSize * kLutSize;
  std::vector<uint16_t> samples(3 * points);
  // Construction and sampling both run inside the attempt, so an error it catches from either
  // becomes a returned ErrorValue.
  result = CameraImageCore::cicAttempt([&] {
    DisplayCalibrationFunc conversion(*target, profile);
    conversion.sample16(kLutSize, samples.data(), 0, static_cast<int>(kLutMaxValue), false);
  });
  if (result.isError) return ErrorValue("The display calibration could not be computed: %s", result.message.c_str());
  lutFromSamples(samples, lut);
  return ErrorValue();
}

}  // namespace LMR
