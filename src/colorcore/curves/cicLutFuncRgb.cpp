#include "colorcore/curves/cicLutFuncRgb.h"

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

namespace {

// Visits the sample points with the output index of each channel.
template <class Store>
void visitSamples(const LutFuncRgb& f, int count, bool planar, Store store) {
  double step = 1.0 / (count - 1);
  double x = 0.0;
  for (int i = 0; i < count; ++i) {
    double rgb[3];
    f.eval(x, rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c) store(planar ? c * count + i : 3 * i + c, rgb[c]);
    x += step;
  }
}

}  // namespace

LutFuncRgb::~LutFuncRgb() = default;

void LutFuncRgb::eval(double x, double& r, double& g, double& b) const {
  r = x;
  g = x;
  b = x;
}

void LutFuncRgb::sample(int count, double* out, bool planar) const {
  visitSamples(*this, count, planar, [out](int index, double v) { out[index] = v; });
}

void LutFuncRgb::sample16(int count, uint16_t* out, bool planar, int maxValue) const {
  visitSamples(*this, count, planar,
               [out, maxValue](int index, double v) { out[index] = toUnsigned16(v, maxValue); });
}

const LutFuncRgb* identityLutFuncRgb() {
  static const LutFuncRgb identity;
  return &identity;
}

}  // namespace CameraImageCore
