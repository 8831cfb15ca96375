#include "colorcore/atoms/cicKova2LookParamHandler.h"

#include "colorcore/cores/cicVideoParameters.h"

namespace CameraImageCore {

// The atom holds the video-parameter record's first ten values, in its order.
static_assert(Kova2ParamListHandler::kCount <= VideoParameters::kCount);

Kova2LookParamHandler::Kova2LookParamHandler(Kova2ImageCore& core)
    : Kova2ParamListHandler(core, VideoParameters::kIds.data()) {}

}  // namespace CameraImageCore
