#pragma once

#include "colorcore/spaces/cicSrcColorSpaceInfo.h"

namespace CameraImageCore {

// A colour space that can also encode: linear light to signal.
class ColorSpaceInfo : public SrcColorSpaceInfo {
 public:
  using SrcColorSpaceInfo::SrcColorSpaceInfo;
  ~ColorSpaceInfo() override;

  virtual const LutFunc* inverseEotf(bool exact) const = 0;
};

}  // namespace CameraImageCore
