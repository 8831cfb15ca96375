#pragma once

#include <memory>

#include "colorcore/display/cicColorConversionLut.h"

namespace CameraImageCore {

class DisplayCalibration;
class DisplayCalibrationV2;
class DisplayCalibrationV3;
class InverseLutFunc;
class LinearInterpolator;
class LutFuncGain;
class PowerFunc;

// A display LUT towards a measured display: with a target it converts like
// its base, without one it applies the display's calibration (matrix and
// gamma record, or one level of a luminance-level record). Records are
// borrowed and must outlive their use.
class CalibratedDisplayLut : public ColorConversionLut {
 public:
  static constexpr int kNoCalibration = 999;

  explicit CalibratedDisplayLut(const SrcColorSpaceInfo* source);
  ~CalibratedDisplayLut() override;

  bool isIdentity() const override;
  void setLuminanceLevel(int level) override;
  const LutFunc* channelFunction(int channel) const override;
  void conversionMatrix(double saturation, double out[9]) const override;

  // Returns the record's data type; CicSignal 3 for an unknown type or a
  // singular matrix, 7 for an unknown gamma type.
  int setCalibration(const DisplayCalibration* record);
  const DisplayCalibration* calibration() const;
  void setLevelCalibration(const DisplayCalibrationV3* record);
  // The calibration takes over.
  void clearTarget() { target_ = nullptr; }
  int calibrationType() const { return calibrationType_; }
  int luminanceLevel() const { return luminanceLevel_; }

 private:
  void invertCalibration(const double matrix[9]);
  void applyMatrixCalibration(const DisplayCalibrationV2& record);
  void applyLevel(const DisplayCalibrationV3& record, int level);

  double calibrationInverse_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::unique_ptr<LutFuncGain> gains_[3];
  std::unique_ptr<InverseLutFunc> inverses_[3];
  std::unique_ptr<PowerFunc> powers_[3];
  std::unique_ptr<LinearInterpolator> curves_[3];
  int luminanceLevel_ = 0;
  const DisplayCalibrationV2* matrixCalibration_ = nullptr;
  const DisplayCalibrationV3* levelCalibration_ = nullptr;
  int calibrationType_ = kNoCalibration;
};

}  // namespace CameraImageCore
