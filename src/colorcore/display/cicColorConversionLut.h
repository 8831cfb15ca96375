#pragma once

#include "colorcore/display/cicDisplayLut.h"

namespace CameraImageCore {

class ColorSpaceInfo;

// A display LUT towards a standard target colour space of the registry.
class ColorConversionLut : public DisplayLut {
 public:
  // CicSignal 3 for a null target.
  ColorConversionLut(const SrcColorSpaceInfo* source, const ColorSpaceInfo* target);
  ~ColorConversionLut() override;

  bool isIdentity() const override;
  void setLuminanceLevel(int level) override;
  const LutFunc* channelFunction(int channel) const override;
  void conversionMatrix(double saturation, double out[9]) const override;

  // CicSignal 3 for a null target: this LUT has nothing else to convert to.
  void setTarget(const ColorSpaceInfo* target);
  const ColorSpaceInfo* target() const { return target_; }

 protected:
  // For displays that fall back on their own calibration when no target is set.
  explicit ColorConversionLut(const SrcColorSpaceInfo* source);

  const ColorSpaceInfo* target_;
};

}  // namespace CameraImageCore
