/*
 * Converts a colour in two phases. prepare derives the matrix, the decoding curve and the three
 * encoding curves from the two spaces, and eval then only reads these cached values. A space
 * changed through a setter therefore has no effect on eval until prepare runs again.
 */
#include "colorcore/functions3d/cicColorConversionFunc.h"

#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/functions3d/cicMatrixLut.h"

namespace CameraImageCore {

ColorConversionFunc::ColorConversionFunc(const SrcColorSpaceInfo* source,
                                         const ColorSpaceInfo* target)
    : source_(source),
      target_(target),
      matrix_{1, 0, 0, 0, 1, 0, 0, 0, 1},
      inputCurve_(identityLutFunc()),
      outputCurves_{identityLutFunc(), identityLutFunc(), identityLutFunc()} {}

ColorConversionFunc::~ColorConversionFunc() = default;

void ColorConversionFunc::prepare(bool variant) {
  // With a space missing, the matrix and curves of the last complete prepare stay in use.
  if (source_ == nullptr || target_ == nullptr) return;
  source_->rgbToRgb(*target_, matrix_);
  inputCurve_ = source_->eotf(variant);
  // The registry's spaces encode all three channels alike.
  for (const LutFunc*& curve : outputCurves_) curve = target_->inverseEotf(variant);
}

bool ColorConversionFunc::isSameColorSpace() const {
  if (source_ == nullptr || target_ == nullptr) return true;
  return source_->isSame(*target_);
}

void ColorConversionFunc::eval(double r, double g, double b, double& outR, double& outG,
                               double& outB) const {
  double v0, v1, v2;
  // The clamp comes before encoding, so the output curves only see values in [0, 1]; a linear -0.1
  // is encoded as 0.
  MatrixLut::applyClamped(matrix_, inputCurve_->eval(r), inputCurve_->eval(g),
                          inputCurve_->eval(b), v0, v1, v2);
  outR = outputCurves_[0]->eval(v0);
  outG = outputCurves_[1]->eval(v1);
  outB = outputCurves_[2]->eval(v2);
}

}  // namespace CameraImageCore
