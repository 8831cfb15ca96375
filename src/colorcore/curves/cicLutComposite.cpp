/*
 * Chains two borrowed functions: inner takes the input and outer takes inner's result.
 */
#include "colorcore/curves/cicLutComposite.h"

namespace CameraImageCore {

LutComposite::LutComposite() : LutComposite(identityLutFunc(), identityLutFunc()) {}

LutComposite::LutComposite(const LutFunc* outer, const LutFunc* inner)
    : outer_(outer), inner_(inner) {}

LutComposite::~LutComposite() = default;

double LutComposite::eval(double x) const { return outer_->eval(inner_->eval(x)); }

}  // namespace CameraImageCore
