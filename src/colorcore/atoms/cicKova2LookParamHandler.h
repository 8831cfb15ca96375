#pragma once

#include "colorcore/atoms/cicKova2ParamListHandler.h"

namespace CameraImageCore {

// The video parameter atom "com.kova.camera.look.video_param": knee, black gamma,
// video gamma, video saturation and the six saturations by hue.
class Kova2LookParamHandler : public Kova2ParamListHandler {
 public:
  explicit Kova2LookParamHandler(Kova2ImageCore& core);
};

}  // namespace CameraImageCore
