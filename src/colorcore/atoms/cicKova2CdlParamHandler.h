#pragma once

#include "colorcore/atoms/cicKova2ParamListHandler.h"

namespace CameraImageCore {

// The ASC CDL atom "com.apple.proapps.color.asc-cdl": saturation, then slope,
// offset and power of red, green and blue.
class Kova2CdlParamHandler : public Kova2ParamListHandler {
 public:
  explicit Kova2CdlParamHandler(Kova2ImageCore& core);
};

}  // namespace CameraImageCore
