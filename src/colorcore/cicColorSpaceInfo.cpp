/*
 * Defines the destructor of ColorSpaceInfo out of line, with the default body.
 */
#include "colorcore/cicColorSpaceInfo.h"

namespace CameraImageCore {

ColorSpaceInfo::~ColorSpaceInfo() = default;

}  // namespace CameraImageCore
