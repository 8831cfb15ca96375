#pragma once

#include "colorcore/spaces/cicSrcColorSpaceInfo.h"
#include "colorcore/curves/cicVestaNormToneMapCurve.h"
#include "colorcore/curves/cicVestaToneMapCurve.h"

namespace CameraImageCore {

// The legacy Vesta video view: a fixed matrix to Rec. 709 and the Vesta tone
// map normalised to the video range.
class VestaLegacyView : public SrcColorSpaceInfo {
 public:
  static constexpr const char* kName = "vesta_legacy_view";

  VestaLegacyView();
  ~VestaLegacyView() override;

  // The normalised tone map.
  const LutFunc* eotf(bool exact) const override;
  void rgbToRgb(const SrcColorSpaceInfo& target, double m[9]) const override;
  void lumaMatrix(double m[9]) const override;
  // Log-signal range the tone map is normalised over.
  void setInputRange(double low, double high);

 private:
  VestaToneMapCurve toneMap_;
  VestaNormToneMapCurve normToneMap_;
};

}  // namespace CameraImageCore
