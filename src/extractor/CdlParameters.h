#pragma once

#include "colorcore/atoms/cicRecordedLookImport.h"
#include "colorcore/cicIds.h"

// The ten CDL values of a look as the colour core names them.
namespace CdlParameters {

namespace Id = CameraImageCore::ParameterId;

// Slope, offset and power red to blue, then saturation: the order of an
// ASC CDL and of an MXF clip's CDL item.
constexpr int kAscOrder[10] = {Id::kCdlSlopeRed,  Id::kCdlSlopeGreen,  Id::kCdlSlopeBlue,
                               Id::kCdlOffsetRed, Id::kCdlOffsetGreen, Id::kCdlOffsetBlue,
                               Id::kCdlPowerRed,  Id::kCdlPowerGreen,  Id::kCdlPowerBlue,
                               Id::kCdlSaturation};

// The camera header's CDL values: the parameter each sets and its byte
// offset in the header, in the order they are set.
inline constexpr const auto& kHeaderOffsets = CameraImageCore::RecordedLookImport::kHeaderCdlOffsets;

}  // namespace CdlParameters
