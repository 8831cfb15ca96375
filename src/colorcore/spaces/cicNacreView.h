#pragma once

#include "colorcore/spaces/cicColorSpaceInfo.h"

namespace CameraImageCore {

// The placeholder space of the log view: whoever meets it converts nothing.
class NacreView : public ColorSpaceInfo {
 public:
  static constexpr const char* kName = "nacre_view";

  NacreView();
  ~NacreView() override;

  const LutFunc* eotf(bool exact) const override;
  const LutFunc* inverseEotf(bool exact) const override;
  void rgbToRgb(const SrcColorSpaceInfo& target, double m[9]) const override;
  void lumaMatrix(double m[9]) const override;

  static bool isNacreView(const SrcColorSpaceInfo& space);
};

}  // namespace CameraImageCore
