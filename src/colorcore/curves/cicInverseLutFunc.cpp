/*
 * Adapts a borrowed LutFuncInv so that eval calls its inverse; the wrapped function must outlive
 * this object's use.
 */
#include "colorcore/curves/cicInverseLutFunc.h"

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

InverseLutFunc::InverseLutFunc(const LutFuncInv* function) : function_(function) {}

InverseLutFunc::~InverseLutFunc() = default;

double InverseLutFunc::eval(double x) const { return function_->inverse(x); }

}  // namespace CameraImageCore
