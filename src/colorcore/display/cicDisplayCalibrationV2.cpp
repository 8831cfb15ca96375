/*
 * Builds a matrix-and-gamma record that holds its own copies of the caller's arrays.
 */
#include "colorcore/display/cicDisplayCalibrationV2.h"

#include <algorithm>

namespace CameraImageCore {

// The array parameters arrive as plain pointers, so nine, three and three readable values are a
// precondition.
DisplayCalibrationV2::DisplayCalibrationV2(uint16_t version, uint16_t type, const double m[9],
                                           const double g[3], int gammaType, const double gs[3])
    : DisplayCalibration(version, type, kMatrixRecord), gammaType(gammaType) {
  std::copy(m, m + 9, matrix);
  std::copy(g, g + 3, gains);
  std::copy(gs, gs + 3, gammas);
}

DisplayCalibrationV2::~DisplayCalibrationV2() = default;

}  // namespace CameraImageCore
