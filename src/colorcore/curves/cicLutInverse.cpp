/*
 * Holds one borrowed table per direction, with a common size and maxValue, and reads both through
 * Lut::interpolate, so a direction whose table is null returns its input.
 */
#include "colorcore/curves/cicLutInverse.h"

#include "colorcore/curves/cicLut.h"

namespace CameraImageCore {

LutInverse::LutInverse() = default;

LutInverse::LutInverse(const uint16_t* forward, const uint16_t* inverse, int size, int maxValue)
    : forward_(forward), inverse_(inverse), size_(size), maxValue_(maxValue) {}

LutInverse::~LutInverse() = default;

double LutInverse::eval(double x) const {
  return Lut::interpolate(forward_, size_, maxValue_, x);
}

double LutInverse::inverse(double y) const {
  return Lut::interpolate(inverse_, size_, maxValue_, y);
}

// Neither table is derived from the other, so the caller must pass a matching pair.
void LutInverse::setTables(const uint16_t* forward, const uint16_t* inverse, int size,
                           int maxValue) {
  forward_ = forward;
  inverse_ = inverse;
  size_ = size;
  maxValue_ = maxValue;
}

}  // namespace CameraImageCore
