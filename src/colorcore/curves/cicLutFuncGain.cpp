/*
 * Multiplies the input by the gain before a borrowed function sees it, so the gain stretches the
 * input axis, not the output.
 */
#include "colorcore/curves/cicLutFuncGain.h"

namespace CameraImageCore {

LutFuncGain::LutFuncGain() : LutFuncGain(identityLutFunc(), 1.0) {}

LutFuncGain::LutFuncGain(const LutFunc* function, double gain)
    : function_(function), gain_(gain) {}

LutFuncGain::~LutFuncGain() = default;

double LutFuncGain::eval(double x) const { return function_->eval(gain_ * x); }

}  // namespace CameraImageCore
