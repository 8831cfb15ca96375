/*
 * Converts from the source to a target colour space with the target's inverse transfer curve and
 * the matrix between the two.
 */
#include "colorcore/display/cicColorConversionLut.h"

#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// Runs before target_ is assigned, so a null target makes the public constructor throw and leaves
// the old target in place in setTarget().
const ColorSpaceInfo* required(const ColorSpaceInfo* target) {
  if (target == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicColorConversionLut", 31), "Illegal target color space!");
  }
  return target;
}

}  // namespace

ColorConversionLut::ColorConversionLut(const SrcColorSpaceInfo* source,
                                       const ColorSpaceInfo* target)
    : DisplayLut(source), target_(required(target)) {}

ColorConversionLut::ColorConversionLut(const SrcColorSpaceInfo* source)
    : DisplayLut(source), target_(nullptr) {}

ColorConversionLut::~ColorConversionLut() = default;

// target_ is dereferenced here and below without a test, so a subclass that starts without a
// target has to override these methods.
bool ColorConversionLut::isIdentity() const { return target_->isSame(*source()); }

void ColorConversionLut::setLuminanceLevel(int) {}

const LutFunc* ColorConversionLut::channelFunction(int) const {
  return target_->inverseEotf(false);
}

void ColorConversionLut::conversionMatrix(double, double out[9]) const {
  sourceMatrix(*target_, out);
}

void ColorConversionLut::setTarget(const ColorSpaceInfo* target) { target_ = required(target); }

}  // namespace CameraImageCore
