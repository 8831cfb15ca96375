#pragma once

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

class ColorSpaceInfo;
class LutFunc;
class SrcColorSpaceInfo;

// Display signal of one colour space to the display signal of another:
// decode, linear matrix (clamped to [0, 1]), encode per channel. Both spaces
// are borrowed. prepare must run before the first eval and after every change
// of either space; until then the conversion is the identity.
class ColorConversionFunc : public LutFunc3D {
 public:
  ColorConversionFunc(const SrcColorSpaceInfo* source, const ColorSpaceInfo* target);
  ~ColorConversionFunc() override;

  void setSource(const SrcColorSpaceInfo* source) { source_ = source; }
  void setTarget(const ColorSpaceInfo* target) { target_ = target; }
  const SrcColorSpaceInfo* source() const { return source_; }
  const ColorSpaceInfo* target() const { return target_; }

  using LutFunc3D::prepare;
  // The variant flag is handed to both spaces' transfer functions (false for
  // the ordinary conversion).
  void prepare(bool variant);
  // True when the names are equal or either space is missing.
  bool isSameColorSpace() const;

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;

 private:
  const SrcColorSpaceInfo* source_;
  const ColorSpaceInfo* target_;
  double matrix_[9];
  const LutFunc* inputCurve_;
  const LutFunc* outputCurves_[3];
};

}  // namespace CameraImageCore
