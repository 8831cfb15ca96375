/*
 * Passes the borrowed table to the base class, which derives the strides from n and planar.
 */
#include "colorcore/cicTetrahedralInterpolator.h"

namespace CameraImageCore {

TetrahedralInterpolator::TetrahedralInterpolator(const uint16_t* table, int n, int planar)
    : Interpolator3d(table, n, planar) {}

TetrahedralInterpolator::~TetrahedralInterpolator() = default;

}  // namespace CameraImageCore
