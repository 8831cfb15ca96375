/*
 * Puts together the stages of a display branch: lutFunc() decodes the source signal, matrix()
 * converts it, and rgbLutFunc() encodes it or, with false colour on, colours it by bands.
 * Subclasses supply the conversion matrix, the channel curves and the identity test; when that
 * test holds and false colour is off, decoding and encoding become identity. Otherwise
 * rgbLutFunc() rebuilds its chain in members and returns a pointer into this object, so it has to
 * be called again after a setting changes.
 */
#include "colorcore/display/cicDisplayLut.h"

#include <algorithm>

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/spaces/cicNacreView.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/spaces/cicSrcColorSpaceInfo.h"

namespace CameraImageCore {

namespace {

constexpr double f(float v) { return static_cast<double>(v); }

struct Colour {
  double r, g, b;
};
constexpr Colour kBandColours[DisplayLut::kBands] = {
    {f(0.7f), 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, f(0.7f), f(0.7f)}, {1, 1, 0}, {1, 0, 0}};

void fillBands(FalseColorEntry bands[DisplayLut::kBands], const double bounds[12]) {
  for (int i = 0; i < DisplayLut::kBands; ++i) {
    bands[i] = {bounds[2 * i], bounds[2 * i + 1], kBandColours[i].r, kBandColours[i].g,
                kBandColours[i].b};
  }
}

const double kVideoBounds[12] = {0,           f(0.0019f), f(0.0019f), f(0.0039f), f(0.1034f),
                                 f(0.1287f),  f(0.2084f), f(0.2473f), f(0.9272f), f(0.9754f),
                                 f(0.9754f),  f(1.1f)};
const double kLogBounds[12] = {0,          f(0.1067f), f(0.1067f), f(0.1482f), f(0.38f),
                               f(0.4006f), f(0.4526f), f(0.4737f), f(0.7777f), f(0.8461f),
                               f(0.8461f), f(1.1f)};

}  // namespace

DisplayLut::DisplayLut(const SrcColorSpaceInfo* source)
    : source_(source), viewingGammaCurve_(1.0, 0.0, 1.0), greyFunction_(identityLutFunc()) {
  // falseColorBands_ is the working table that computeFalseColorBands() overwrites; exposureBands_
  // holds the video bounds until updateFalseColorBands() is called.
  fillBands(falseColorBands_, kVideoBounds);
  fillBands(videoBands_, kVideoBounds);
  fillBands(exposureBands_, kVideoBounds);
  fillBands(logBands_, kLogBounds);
  normaliseBands(falseColorBands_, 1.0 / 1023.0);
}

DisplayLut::~DisplayLut() = default;

void DisplayLut::setGreyFunction(const LutFunc* function) {
  greyFunction_ = function != nullptr ? function : identityLutFunc();
}

bool DisplayLut::setFalseColor(bool on) {
  falseColor_ = on;
  return on ? false : isIdentity();
}

bool DisplayLut::setFalseColorMode(int mode) {
  falseColorMode_ = mode;
  return falseColor_ ? false : isIdentity();
}

bool DisplayLut::isBypassed() const { return !falseColor_ && isIdentity(); }

void DisplayLut::setViewingGamma(double gamma) {
  // 1 would change nothing and 0 would divide by zero below. A gamma of 2 sets the power to 0.5.
  if (gamma == 1.0 || gamma == 0.0) {
    gammaActive_ = false;
    return;
  }
  gammaActive_ = true;
  viewingGammaCurve_.setPower(1.0 / gamma);
}

void DisplayLut::setViewingSaturation(double saturation) {
  // Written as a negation so that NaN is refused too.
  if (!(saturation > 0.0)) {
    throw CicSignal(3, CIC_WHERE("cicDisplayLut", 161), "Illegal viewing saturation");
  }
  viewingSaturation_ = saturation;
}

void DisplayLut::updateFalseColorBands(const Nacre& curve) {
  double g = curve.encodingOffset();
  double s = curve.encodedTwiceGray();
  double b0 = curve.encodeFromBlack(2.5 / 65535.0);
  double b1 = curve.encodeFromBlack(10.0 / 65535.0);
  double kneeLow = curve.eval(f(0.62996f));
  double kneeHigh = curve.eval(f(0.7937f));
  // Bands 2 and 3 reach 0.0104 to either side of g and s: a g of 0.4 gives 0.3896 to 0.4104. Bands
  // 0 and 1 share an edge, as do 4 and 5.
  const double bounds[12] = {0,           b0,       b0,       b1,           g - 0.0104,
                             g + 0.0104,  s - 0.0104, s + 0.0104, kneeLow,  kneeHigh,
                             kneeHigh,    1.001};
  fillBands(exposureBands_, bounds);
  logBands_[2] = exposureBands_[2];
  logBands_[3] = exposureBands_[3];
}

const LutFunc* DisplayLut::lutFunc() const {
  if (!falseColor_ && isIdentity()) return identityLutFunc();
  return source_->eotf(false);
}

void DisplayLut::matrix(double out[9]) const {
  if (falseColor_) {
    source_->lumaMatrix(out);
  } else {
    conversionMatrix(viewingSaturation_, out);
  }
}

void DisplayLut::buildOutputFunctions() {
  for (int c = 0; c < 3; ++c) {
    if (gammaActive_) {
      // The viewing gamma is the inner function: it acts first, and the channel curve encodes its
      // result.
      gammaComposites_[c].setOuter(channelFunction(c));
      gammaComposites_[c].setInner(&viewingGammaCurve_);
      outputFunctions_.set(c, &gammaComposites_[c]);
    } else {
      outputFunctions_.set(c, channelFunction(c));
    }
  }
}

const LutFuncRgb* DisplayLut::rgbLutFunc() {
  if (!falseColor_ && isIdentity()) return identityLutFuncRgb();
  buildOutputFunctions();
  if (!falseColor_) return &outputFunctions_;
  // For such a source the exposure bands are used as they stand, with no curve before them and
  // whatever the false-colour mode.
  if (NacreView::isNacreView(*source_)) {
    falseColorLut_.setPreCurve(identityLutFunc());
    falseColorLut_.setTable(exposureBands_, kBands);
    return &falseColorLut_;
  }
  computeFalseColorBands();
  // The band bounds went through this same green-channel curve, so signal and bounds are compared
  // on one scale.
  falseColorLut_.setPreCurve(gammaActive_ ? &gammaComposites_[1] : channelFunction(1));
  falseColorLut_.setTable(falseColorBands_, kBands);
  return &falseColorLut_;
}

void DisplayLut::computeFalseColorBands() {
  buildOutputFunctions();
  const LutFunc* decode = !falseColor_ && isIdentity() ? identityLutFunc() : source_->eotf(false);
  const LutFunc* green = outputFunctions_.get(1);
  // The video bounds need only the output curve. The tables of modes 0 and 1 hold source signal
  // values, which are clamped and decoded before they are encoded for the output.
  if (falseColorMode_ == 2) {
    for (int i = 0; i < kBands; ++i) {
      falseColorBands_[i].low = green->eval(videoBands_[i].low);
      falseColorBands_[i].high = green->eval(videoBands_[i].high);
    }
  } else if (falseColorMode_ == 0 || falseColorMode_ == 1) {
    const FalseColorEntry* table = falseColorMode_ == 0 ? exposureBands_ : logBands_;
    const bool legacy = source_->hasName("vesta_legacy_view", 0);
    for (int i = 0; i < kBands; ++i) {
      double low = table[i].low;
      double high = table[i].high;
      if (legacy) {
        low = clampValue(low, 0.0, 1.0);
      } else {
        low = clampValue(greyFunction_->eval(low), 0.0, 1.0);
        high = greyFunction_->eval(high);
      }
      high = clampValue(high, 0.0, 1.0);
      falseColorBands_[i].low = green->eval(decode->eval(low));
      falseColorBands_[i].high = green->eval(decode->eval(high));
    }
  } else {
    // An unknown mode keeps the bands of the previous computation.
    return;
  }
  normaliseBands(falseColorBands_, 1.0 / 1023.0);
}

// Widening moves only the low end, and the next band down is then trimmed against it, hence the
// downward order. With a minimum of 0.001, a band from 0.1998 to 0.2 becomes 0.199 to 0.2, and a
// lower neighbour ending at 0.1998 is cut to 0.199.
void DisplayLut::normaliseBands(FalseColorEntry bands[kBands], double minimumWidth) {
  for (int i = kBands - 1; i >= 0; --i) {
    if (i + 1 < kBands && bands[i + 1].low < bands[i].high) bands[i].high = bands[i + 1].low;
    if (bands[i].high < bands[i].low + minimumWidth) bands[i].low = bands[i].high - minimumWidth;
  }
  bands[0].low = 0.0;
  bands[kBands - 1].high = 1.001;
}

void DisplayLut::sourceMatrix(const SrcColorSpaceInfo& target, double out[9]) const {
  source_->rgbToRgb(target, out);
}

void DisplayLut::calibratedMatrix(double saturation, const double calibrationInverse[9],
                                  double out[9]) const {
  double n[9];
  source_->rgbToXyz(n);
  Matrix3 s;
  for (int r = 0; r < 3; ++r) {
    // The second row stays as it is and the other two are blended with it: at saturation 0.5 a
    // column of 0.4, 0.2, 0 becomes 0.3, 0.2, 0.1.
    for (int c = 0; c < 3; ++c) s[3 * r + c] = saturation * n[3 * r + c] + (1.0 - saturation) * n[3 + c];
  }
  Matrix3 product;
  Matrix3(calibrationInverse).multiply(s, product);
  double largest = 0.0;
  for (int r = 0; r < 3; ++r) {
    // A row sum is the output for source white (1, 1, 1). One common divisor brings the largest
    // sum to 1 and keeps the ratios: 1.25, 1 and 0.8 become 1, 0.8 and 0.64.
    largest = std::max(largest, product[3 * r] + product[3 * r + 1] + product[3 * r + 2]);
  }
  // A matrix whose rows all sum to 0 or less is left unscaled.
  if (largest > 0.0 && largest != 1.0) {
    for (double& v : product.m) v /= largest;
  }
  product.copyTo(out);
}

}  // namespace CameraImageCore
