#include "colorcore/atoms/cicKova2LookParamHandler.h"

#include "colorcore/cicIds.h"

namespace CameraImageCore {

namespace {

constexpr int kLookIds[Kova2ParamListHandler::kCount] = {
    ParameterId::kKnee, ParameterId::kBlackGamma, ParameterId::kVideoGamma,
    ParameterId::kVideoSaturation, ParameterId::kSaturationRed, ParameterId::kSaturationYellow,
    ParameterId::kSaturationGreen, ParameterId::kSaturationCyan, ParameterId::kSaturationBlue,
    ParameterId::kSaturationMagenta};

}  // namespace

Kova2LookParamHandler::Kova2LookParamHandler(Kova2ImageCore& core) : Kova2ParamListHandler(core, kLookIds) {}

}  // namespace CameraImageCore
