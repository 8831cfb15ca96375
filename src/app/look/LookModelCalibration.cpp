// The built-in camera calibration a look model can give its core.
#include <array>

#include "app/look/LookModel.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/cores/cicNoCamImageCore.h"

namespace LMR {

namespace {

constexpr std::array<int, 17> kTemperatures = {2000, 2100, 2200, 2400, 2600, 2900, 3200, 3500, 3900,
                                               4300, 4700, 5100, 5600, 6500, 7500, 9000, 11000};
constexpr std::array<double, 3> kWarmestCoefficients = {0.67863, 3.595775, 2.092285};
constexpr std::array<double, 3> kCoolestCoefficients = {1.985346, 1.015121, 0.616549};
constexpr double kWarmestMatrix[9] = {1.21051,   -0.262282, 0.051773, -0.121371, 1.051117,
                                      0.070254,  0.001944,  -0.300355, 1.29841};
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

double lerp(double from, double to, double t) { return from + t * (to - from); }

// The entries between the two ends follow the reciprocal temperature, as
// white balance does: the coefficients move between the warmest and the
// coolest entry, the matrix from the warmest one to no correction. Every
// matrix row then sums to 1 like those of the ends.
CameraImageCore::CalibrationEntry entryAt(int kelvin) {
  const double warmest = 1.0 / kTemperatures.front();
  const double coolest = 1.0 / kTemperatures.back();
  const double t = (warmest - 1.0 / kelvin) / (warmest - coolest);
  CameraImageCore::CalibrationEntry entry;
  entry.cct = kelvin;
  entry.gainR = static_cast<float>(lerp(kWarmestCoefficients[0], kCoolestCoefficients[0], t));
  entry.gainB = static_cast<float>(lerp(kWarmestCoefficients[1], kCoolestCoefficients[1], t));
  entry.tintSlope = static_cast<float>(lerp(kWarmestCoefficients[2], kCoolestCoefficients[2], t));
  for (int i = 0; i < 9; ++i) entry.matrix[i] = lerp(kWarmestMatrix[i], kIdentity[i], t);
  return entry;
}

CameraImageCore::CameraCalibration makeBuiltInCalibration() {
  CameraImageCore::CameraCalibration calibration;
  calibration.version = 1;
  for (int kelvin : kTemperatures) calibration.entries.push_back(entryAt(kelvin));
  return calibration;
}

}  // namespace

const CameraImageCore::CameraCalibration& LookModel::builtInCalibration() {
  static const CameraImageCore::CameraCalibration calibration = makeBuiltInCalibration();
  return calibration;
}

int LookModel::installBuiltInCalibration() {
  const int code = mImageCore->setCalibration(0, &builtInCalibration());
  if (code != 0) return code;
  return mImageCore->selectConfiguration(0);
}

}  // namespace LMR
