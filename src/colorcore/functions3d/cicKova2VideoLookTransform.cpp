/*
 * Adjusts a display signal by splitting it into luma and two chroma differences, scaling the
 * chroma, remapping the luma and returning to RGB for the channel curves. The forward and inverse
 * matrices must belong together; they start as the opponent pair, and setColorSpace replaces both
 * or neither.
 */
#include "colorcore/functions3d/cicKova2VideoLookTransform.h"

#include <algorithm>
#include <cmath>

#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

Kova2VideoLookTransform::Kova2VideoLookTransform() {
  std::copy(kToOpponent, kToOpponent + 9, mForward);
  std::copy(kFromOpponent, kFromOpponent + 9, mInverse);
}

Kova2VideoLookTransform::~Kova2VideoLookTransform() = default;

void Kova2VideoLookTransform::eval(double r, double g, double b, double& outR, double& outG,
                                   double& outB) const {
  double y, p, q;
  Matrix3(mForward).apply(r, g, b, y, p, q);
  // Taken from P and Q before they are scaled. The factor depends on their direction and not on
  // their size, so the lambda ignores its argument.
  const double factor = hue().evalDirection(p, q) * saturation();
  scaleChroma(p, q, [&](double) { return factor; });
  double l = toneMap().eval(mInverseToneMap.eval(y));
  double rgb[3];
  Matrix3(mInverse).apply(l, p, q, rgb[0], rgb[1], rgb[2]);
  outR = channelCurve(0).eval(clampValue(rgb[0], 0.0, 1.0));
  outG = channelCurve(1).eval(clampValue(rgb[1], 0.0, 1.0));
  outB = channelCurve(2).eval(clampValue(rgb[2], 0.0, 1.0));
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
  // A matrix without an inverse leaves the previous pair in place, so eval never mixes two spaces.
  if (!ok) return;
  std::copy(m, m + 9, mForward);
  inverse.copyTo(mInverse);
}

}  // namespace CameraImageCore
