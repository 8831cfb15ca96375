/*
 * Provides the identity curve and the samplers that fill tables from a curve. The samplers go
 * through the virtual eval, so a derived curve gets them by overriding eval alone.
 */
#include "colorcore/curves/cicLutFunc.h"

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

namespace {

void sampleSteps16(const LutFunc& f, int count, double step, uint16_t* out, int maxValue) {
  double x = 0.0;
  for (int i = 0; i < count; ++i) {
    out[i] = toUnsigned16(f.eval(x), maxValue);
    x += step;
  }
}

}  // namespace

LutFunc::~LutFunc() = default;

double LutFunc::eval(double x) const { return x; }

void LutFunc::evalMany(const double* x, int count, double* out) const {
  for (int i = 0; i < count; ++i) out[i] = eval(x[i]);
}

void LutFunc::sample(int count, double* out) const {
  double step = 1.0 / (count - 1);
  double x = 0.0;
  for (int i = 0; i < count; ++i) {
    out[i] = eval(x);
    x += step;
  }
}

void LutFunc::sample16(int count, uint16_t* out, int maxValue) const {
  sampleSteps16(*this, count, 1.0 / (count - 1), out, maxValue);
}

void LutFunc::sample16Stepped(int count, uint16_t* out, int maxValue) const {
  if (count <= 0) return;
  // With count 256 the entries 0 to 254 hold eval(i / 256) and entry 255 holds eval(1.0), so the
  // last interval is twice as wide as the others.
  double step = count >= 4096 ? 1.0 / (count - 1) : 1.0 / count;
  sampleSteps16(*this, count - 1, step, out, maxValue);
  out[count - 1] = toUnsigned16(eval(1.0), maxValue);
}

const LutFunc* identityLutFunc() {
  static const LutFunc identity;
  return &identity;
}

}  // namespace CameraImageCore
