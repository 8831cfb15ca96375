/*
 * Supplies identity defaults for curves with an inverse, plus one shared identity instance.
 */
#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

LutFuncInv::~LutFuncInv() = default;

double LutFuncInv::inverse(double y) const { return y; }

const LutFuncInv* identityLutFuncInv() {
  static const LutFuncInv identity;
  return &identity;
}

}  // namespace CameraImageCore
