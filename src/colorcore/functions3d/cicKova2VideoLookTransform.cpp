#include "colorcore/functions3d/cicKova2VideoLookTransform.h"

#include <algorithm>
#include <cmath>

#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

Kova2VideoLookTransform::Kova2VideoLookTransform() : toneMap_(0.5, 0.5) {
  std::copy(kToOpponent, kToOpponent + 9, forward_);
  std::copy(kFromOpponent, kFromOpponent + 9, inverse_);
}

Kova2VideoLookTransform::~Kova2VideoLookTransform() = default;

void Kova2VideoLookTransform::eval(double r, double g, double b, double& outR, double& outG,
                                   double& outB) const {
  double y, p, q;
  Matrix3(forward_).apply(r, g, b, y, p, q);
  const double factor = hue_.evalDirection(p, q) * saturation_;
  scaleChroma(p, q, [&](double) { return factor; });
  double l = toneMap_.eval(inverseToneMap_.eval(y));
  double rgb[3];
  Matrix3(inverse_).apply(l, p, q, rgb[0], rgb[1], rgb[2]);
  outR = video_[0].eval(clampValue(rgb[0], 0.0, 1.0));
  outG = video_[1].eval(clampValue(rgb[1], 0.0, 1.0));
  outB = video_[2].eval(clampValue(rgb[2], 0.0, 1.0));
}

void Kova2VideoLookTransform::setHueSaturation(int index, double value) {
  hue_.setSaturation(index, value);
  modified_ = true;
}

void Kova2VideoLookTransform::setSaturation(double value) {
  saturation_ = value;
  modified_ = true;
}

void Kova2VideoLookTransform::setToneMap(double blackGamma, double knee) {
  toneMap_.set(blackGamma, knee);
  modified_ = true;
}

void Kova2VideoLookTransform::applyGamma(double value, int channel) {
  if (channel >= 0 && channel < 3) video_[channel].setGamma(1.0 / value);
  modified_ = true;
}

void Kova2VideoLookTransform::setChannelSlope(double value, int channel) {
  if (channel >= 0 && channel < 3) video_[channel].setGain(value);
  modified_ = true;
}

void Kova2VideoLookTransform::setChannelPedestal(double value, int channel) {
  if (channel >= 0 && channel < 3) video_[channel].setBlackLevel(value);
  modified_ = true;
}

void Kova2VideoLookTransform::setColorSpace(const ColorSpaceInfo* entry) {
  if (entry == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicKova2VideoLookTransform", __LINE__), "Illegal value");
  }
  double m[9];
  entry->ycbcrMatrix(m, 4);
  Matrix3 inverse;
  bool ok = false;
  Matrix3::inverse(Matrix3(m), inverse, ok);
  if (!ok) return;
  std::copy(m, m + 9, forward_);
  inverse.copyTo(inverse_);
}

void Kova2VideoLookTransform::reset() {
  toneMap_.set(0.5, 0.5);
  saturation_ = 1.0;
  hue_.reset();
  modified_ = false;
}

}  // namespace CameraImageCore
