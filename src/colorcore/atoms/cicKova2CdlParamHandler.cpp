/*
 * Binds the shared parameter list handler to the CDL parameters by passing it their ids.
 */
#include "colorcore/atoms/cicKova2CdlParamHandler.h"

#include "colorcore/cicIds.h"

namespace CameraImageCore {

namespace {

// Too many ids fail to compile, but too few would leave zeros at the end, so keep the list in step
// with kCount.
constexpr int kCdlIds[Kova2ParamListHandler::kCount] = {
    ParameterId::kCdlSaturation, ParameterId::kCdlSlopeRed, ParameterId::kCdlSlopeGreen,
    ParameterId::kCdlSlopeBlue, ParameterId::kCdlOffsetRed, ParameterId::kCdlOffsetGreen,
    ParameterId::kCdlOffsetBlue, ParameterId::kCdlPowerRed, ParameterId::kCdlPowerGreen,
    ParameterId::kCdlPowerBlue};

}  // namespace

Kova2CdlParamHandler::Kova2CdlParamHandler(Kova2ImageCore& core) : Kova2ParamListHandler(core, kCdlIds) {}

}  // namespace CameraImageCore
