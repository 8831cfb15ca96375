#include "colorcore/functions3d/cicKova2VideoLut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colorcore/cicIds.h"
#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// Display primaries of the look to linear Rec. 709, applied before the
// conversion to the target on the SDR path.
constexpr double kSdrLookMatrix[9] = {1.6175234, -0.5372866, -0.0802368,  //
                                      -0.0705727, 1.3346131, -0.2640403,  //
                                      -0.00516,   -0.174476, 1.179636};
// The look's display primaries to linear Rec. 2020 on the HDR paths.
constexpr double kHdrMatrix[9] = {0.9906881, 0.0925397, -0.0832278,  //
                                  0.0466322, 1.1875269, -0.2341591,  //
                                  0.0014036, -0.094602, 1.0931984};
// Chroma presets by gamut area (single-precision limits).
constexpr double kSmallGamut = static_cast<double>(0.15f);
constexpr double kLargeGamut = static_cast<double>(0.16f);
// The HDR compression knots scale with c (seven decimals).
constexpr double kCompression = 0.3333333;

void clampUnit(double v[3]) {
  for (int c = 0; c < 3; ++c) v[c] = clampValue(v[c], 0.0, 1.0);
}

void applyMatrix(const double m[9], const double in[3], double out[3]) {
  double r = in[0], g = in[1], b = in[2];
  out[0] = m[0] * r + m[1] * g + m[2] * b;
  out[1] = m[3] * r + m[4] * g + m[5] * b;
  out[2] = m[6] * r + m[7] * g + m[8] * b;
}

// Luma and two chroma differences to RGB, each clamped to [0, 1].
void fromOpponentClamped(double y, double p, double q, double out[3]) {
  const double yPq[3] = {y, p, q};
  applyMatrix(Kova2VideoAdjustments::kFromOpponent, yPq, out);
  clampUnit(out);
}

// ITU-R BT.2100 HLG OETF for scene light E in 0..12.
double hlgOetf(double e) {
  if (e <= 1.0) return 0.5 * std::sqrt(e);
  return 0.17883277 * std::log(e - 0.28466892) + 0.55991073;
}

bool sameName(const ColorSpaceInfo& entry, const ColorSpaceInfo* other) {
  return other != nullptr && other->name() != nullptr && entry.hasName(other->name(), 0);
}

}  // namespace

Kova2VideoLut::Kova2VideoLut(const ColorSpaces& registry)
    : mOutputMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, mDecoder(pfwlGamma2725()), mRegistry(registry), mHdrCompression(5) {
  setColorSpace(mRegistry.colorSpace(ColorSpaceIndex::kRec1886));
  buildHdrCompression();
}

Kova2VideoLut::~Kova2VideoLut() = default;

// Knot 4 lies beyond knot 3 so the knots ascend and the curve rises
// smoothly to its ceiling c instead of jumping there.
void Kova2VideoLut::buildHdrCompression() {
  const double c = kCompression;
  const double knots[5][3] = {
      {-1.0, -1.0, 1.0}, {0.0, 0.0, 1.0}, {0.8 * c, 0.5 * c, 0.3}, {4 * c, 0.9 * c, 0.05},
      {8 * c, c, 0.0}};
  for (int i = 0; i < 5; ++i) {
    mHdrCompression.setKnotX(i, knots[i][0], false);
    mHdrCompression.setKnotY(i, knots[i][1], false);
    mHdrCompression.setKnotSlope(i, knots[i][2], false);
  }
  mHdrCompression.computeCoefficients();
}

void Kova2VideoLut::eval(double r, double g, double b, double& outR, double& outG,
                         double& outB) const {
  evalMany(1, &r, &g, &b);
  outR = r;
  outG = g;
  outB = b;
}

// The look of every point first, then the target stage stage by stage: the
// power curves of neighbouring points then run side by side.
void Kova2VideoLut::evalMany(int count, double* r, double* g, double* b) const {
  for (int k = 0; k < count; ++k) {
    double look[3];
    shapeLook(r[k], g[k], b[k], look);
    r[k] = look[0];
    g[k] = look[1];
    b[k] = look[2];
  }
  if (mPqTarget || mHlgTarget) {
    for (int k = 0; k < count; ++k) {
      const double look[3] = {r[k], g[k], b[k]};
      double out[3];
      encodeForTarget(look, out);
      r[k] = out[0];
      g[k] = out[1];
      b[k] = out[2];
    }
  } else {
    double* const rgb[3] = {r, g, b};
    encodeSdr(count, rgb);
  }
}

void Kova2VideoLut::shapeLook(double r, double g, double b, double out[3]) const {
  const double rgb[3] = {r, g, b};
  double ypq[3];
  applyMatrix(kToOpponent, rgb, ypq);
  double s = 0.3 * r + 0.5 * g + 0.2 * b;
  if (mPqTarget || mHlgTarget) {
    shapeHdr(ypq[0], ypq[1], ypq[2], s, out);
  } else {
    shapeSdr(ypq[0], ypq[1], ypq[2], s, out);
  }
}

void Kova2VideoLut::shapeSdr(double y, double p, double q, double s, double out[3]) const {
  const double hueFactor = hue().evalDirection(p, q);
  // The tone map also lifts the chroma by a third of its saturation term.
  const double toneSaturation = 1.0 + toneMap().saturationTerm() / 3.0;
  scaleChroma(p, q,
              [&](double c) { return hueFactor * mChromaByLuma.eval(s) * chroma().eval(c) * toneSaturation / c; });
  fromOpponentClamped(toneMap().eval(y), p, q, out);
}

// Only the chroma component along the direction theta is compressed; theta
// depends on the SDR reference level.
void Kova2VideoLut::shapeHdr(double y, double p, double q, double s, double out[3]) const {
  double theta;
  if (mLevel == 100.0) {
    theta = 0.0396826;
  } else if (mLevel == 200.0) {
    theta = 0.1507937;
  } else {
    throw CicSignal(3, CIC_WHERE("cicKova2VideoLut", __LINE__), "Illegal value");
  }
  double c = std::sqrt(p * p + q * q);
  double pOut = 0.0, qOut = 0.0;
  if (c != 0.0) {
    double root = chroma().eval(std::sqrt(c));
    double k = mChromaByLuma.eval(s) * root * root;
    double h = std::atan2(q, p);
    double x = k * std::cos(h), v = k * std::sin(h);
    double ct = std::cos(theta), st = std::sin(theta);
    double u = ct * x + st * v;
    double w = ct * v - st * x;
    double compressed = mHdrCompression.evaluate(u);
    pOut = ct * compressed - st * w;
    qOut = st * compressed + ct * w;
  }
  fromOpponentClamped(std::max(0.0, mLuma.eval(y)), pOut, qOut, out);
}

void Kova2VideoLut::encodeForTarget(const double in[3], double out[3]) const {
  if (mPqTarget) {
    encodePq(in, out);
  } else if (mHlgTarget) {
    encodeHlg(in, out);
  } else {
    double r = in[0], g = in[1], b = in[2];
    double* const rgb[3] = {&r, &g, &b};
    encodeSdr(1, rgb);
    out[0] = r;
    out[1] = g;
    out[2] = b;
  }
}

void Kova2VideoLut::encodeSdr(int count, double* const rgb[3]) const {
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < count; ++k) rgb[c][k] = mDecoder->eval(rgb[c][k]);
  }
  for (int k = 0; k < count; ++k) {
    const double light[3] = {rgb[0][k], rgb[1][k], rgb[2][k]};
    double target[3];
    applyMatrix(mOutputMatrix, light, target);
    clampUnit(target);
    for (int c = 0; c < 3; ++c) rgb[c][k] = target[c];
  }
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < count; ++k) {
      double encoded = mEncoder != nullptr ? mEncoder->eval(rgb[c][k]) : rgb[c][k];
      rgb[c][k] = channelCurve(c).eval(encoded);
    }
  }
}

void Kova2VideoLut::encodePq(const double in[3], double out[3]) const {
  double light[3];
  for (int c = 0; c < 3; ++c) light[c] = mPq.eval(in[c]);
  double target[3];
  applyMatrix(mOutputMatrix, light, target);
  clampUnit(target);
  const double low = mPq.inverse(0.001 / 10000.0);
  const double high = mPq.inverse(mPeakLuminance / 10000.0);
  for (int c = 0; c < 3; ++c) out[c] = clampValue(mPq.inverse(target[c]), low, high);
}

// The PQ display light, made relative to the peak, through the inverse of
// the HLG system gamma and the HLG OETF.
void Kova2VideoLut::encodeHlg(const double in[3], double out[3]) const {
  double pq[3];
  encodePq(in, pq);
  double light[3];
  for (int c = 0; c < 3; ++c) light[c] = mPq.eval(pq[c]) * 10000.0 / mPeakLuminance;
  const double gamma = 1.2 + 0.42 * std::log10(mPeakLuminance / 1000.0);
  const double ys = 0.2627 * light[0] + 0.678 * light[1] + 0.0593 * light[2];
  const double scale = ys > 0.0 ? std::pow(ys, (1.0 - gamma) / gamma) : 0.0;
  for (int c = 0; c < 3; ++c) {
    double e = std::max(0.0, light[c] * scale) * 12.0;
    out[c] = clampValue(hlgOetf(e), 0.0, 1.0);
  }
}

void Kova2VideoLut::setColorSpace(const ColorSpaceInfo* entry) {
  if (entry == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicKova2VideoLut", __LINE__), "Illegal value");
  }
  bool pq = sameName(*entry, mRegistry.colorSpace(ColorSpaceIndex::kRec2100Pq));
  bool hlg = !pq && sameName(*entry, mRegistry.colorSpace(ColorSpaceIndex::kRec2100Hlg));
  if (pq || hlg) {
    chroma().setPreset(3);
    mChromaByLuma.setMode(1);
    std::copy(kHdrMatrix, kHdrMatrix + 9, mOutputMatrix);
  } else {
    mChromaByLuma.setMode(0);
    double m[9];
    mRegistry.colorSpace(ColorSpaceIndex::kRec1886)->rgbToRgb(*entry, m);
    Matrix3 product;
    Matrix3(m).multiply(Matrix3(kSdrLookMatrix), product);
    product.copyTo(mOutputMatrix);
    mEncoder = entry->inverseEotf(false);
    double area = entry->gamutArea();
    chroma().setPreset(area < kSmallGamut ? 0 : (area > kLargeGamut ? 2 : 1));
  }
  mPqTarget = pq;
  mHlgTarget = hlg;
}

void Kova2VideoLut::setLevel(double value) {
  mLevel = value;
  mLuma.setLevel(value);
}

void Kova2VideoLut::setPeakLuminance(double value) {
  mPeakLuminance = value;
  mChromaByLuma.setPeakLuminance(value);
  mLuma.setPeakLuminance(value);
}

}  // namespace CameraImageCore
