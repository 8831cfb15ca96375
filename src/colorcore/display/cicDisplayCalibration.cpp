/*
 * Stores the three header fields of a calibration record as given, without checking them.
 */
#include "colorcore/display/cicDisplayCalibration.h"

namespace CameraImageCore {

DisplayCalibration::DisplayCalibration(uint16_t version, uint16_t type, uint32_t dataType)
    : version(version), type(type), dataType(dataType) {}

DisplayCalibration::~DisplayCalibration() = default;

}  // namespace CameraImageCore
