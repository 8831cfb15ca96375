/*
 * Defines the encoding colour-space base's destructor, which releases nothing of its own.
 */
#include "colorcore/spaces/cicColorSpaceInfo.h"

namespace CameraImageCore {

ColorSpaceInfo::~ColorSpaceInfo() = default;

}  // namespace CameraImageCore
