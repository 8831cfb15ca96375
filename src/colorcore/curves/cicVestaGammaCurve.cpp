/*
 * Runs one common curve ahead of three channel curves. The same chain is kept in two forms, the
 * base triple behind preCurve_ for eval and one composite per channel for get, so every change has
 * to reach both.
 */
#include "colorcore/curves/cicVestaGammaCurve.h"

namespace CameraImageCore {

VestaGammaCurve::VestaGammaCurve() : preCurve_(identityLutFunc()) {}

VestaGammaCurve::VestaGammaCurve(const LutFunc* red, const LutFunc* green, const LutFunc* blue)
    : VestaGammaCurve() {
  setAll(red, green, blue);
}

VestaGammaCurve::~VestaGammaCurve() = default;

void VestaGammaCurve::eval(double x, double& r, double& g, double& b) const {
  LutFuncTriple::eval(preCurve_->eval(x), r, g, b);
}

void VestaGammaCurve::set(int channel, const LutFunc* f) {
  if (!isChannel(channel)) return;
  LutFuncTriple::set(channel, f);
  // Without this, get would go on handing out the chain with the previous channel curve.
  composites_[channel].setOuter(f);
}

const LutFunc* VestaGammaCurve::get(int channel) const {
  // The result points into this object, so it must not be used after the object is gone.
  return isChannel(channel) ? &composites_[channel] : identityLutFunc();
}

void VestaGammaCurve::setPreCurve(const LutFunc* f) {
  preCurve_ = f;
  for (LutComposite& composite : composites_) composite.setInner(f);
}

}  // namespace CameraImageCore
