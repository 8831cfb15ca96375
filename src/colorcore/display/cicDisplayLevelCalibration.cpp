/*
 * Gives a level neutral start values; the empty braces of curves zero every knot.
 */
#include "colorcore/display/cicDisplayLevelCalibration.h"

namespace CameraImageCore {

DisplayLevelCalibration::DisplayLevelCalibration()
    : level(0), matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, curves{} {}

DisplayLevelCalibration::~DisplayLevelCalibration() = default;

}  // namespace CameraImageCore
