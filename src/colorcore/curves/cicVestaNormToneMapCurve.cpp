/*
 * Chains a tone map with a display decoder and rescales the result linearly. The setters feed
 * update, which caches the gain and offset that eval applies before clamping to 0..1.
 */
#include "colorcore/curves/cicVestaNormToneMapCurve.h"

#include "colorcore/maths/cicMath.h"
#include "colorcore/curves/cicPfwl.h"

namespace CameraImageCore {

VestaNormToneMapCurve::VestaNormToneMapCurve(const LutFunc* toneMap)
    : toneMap_(toneMap), decoder_(pfwlGamma2725()) {
  update();
}

VestaNormToneMapCurve::~VestaNormToneMapCurve() = default;

double VestaNormToneMapCurve::update() {
  // Solves gain * c + offset = outLow and gain * d + offset = outHigh. With c = 0.1, d = 0.6 and
  // an output range of 0..1, the gain is 2 and the offset -0.2. The two decoded ends must differ,
  // as their distance is the divisor.
  double c = decoder_->eval(toneMap_->eval(inLow_));
  double d = decoder_->eval(toneMap_->eval(inHigh_));
  gain_ = (outHigh_ - outLow_) / (d - c);
  offset_ = outLow_ - gain_ * c;
  return d - c;
}

double VestaNormToneMapCurve::setToneMap(const LutFunc* toneMap) {
  toneMap_ = toneMap;
  return update();
}

double VestaNormToneMapCurve::setInputRange(double low, double high) {
  inLow_ = low;
  inHigh_ = high;
  return update();
}

double VestaNormToneMapCurve::setOutputRange(double low, double high) {
  outLow_ = low;
  outHigh_ = high;
  return update();
}

double VestaNormToneMapCurve::eval(double x) const {
  return clampValue(decoder_->eval(toneMap_->eval(x)) * gain_ + offset_, 0.0, 1.0);
}

}  // namespace CameraImageCore
