#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

// A tone map followed by a display decoding, scaled so that the input range
// maps onto the output range in linear display light. Caches its gain and
// offset: call a setter again after the tone map was re-shaped.
class VestaNormToneMapCurve : public LutFunc {
 public:
  explicit VestaNormToneMapCurve(const LutFunc* toneMap);
  ~VestaNormToneMapCurve() override;

  double eval(double x) const override;

  // Each stores, updates and returns the decoded width of the input range.
  double setToneMap(const LutFunc* toneMap);
  double setInputRange(double low, double high);
  double setOutputRange(double low, double high);

  double gain() const { return gain_; }
  double offset() const { return offset_; }

 private:
  double update();

  const LutFunc* toneMap_;
  const LutFunc* decoder_;
  double inLow_ = 0.0;
  double inHigh_ = 1.0;
  double outLow_ = 0.0;
  double outHigh_ = 1.0;
  double offset_ = 0.0;
  double gain_ = 1.0;
};

}  // namespace CameraImageCore
