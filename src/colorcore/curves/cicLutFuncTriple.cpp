#include "colorcore/curves/cicLutFuncTriple.h"

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

LutFuncTriple::LutFuncTriple()
    : channels_{identityLutFunc(), identityLutFunc(), identityLutFunc()} {}

// Stores through the virtual set so that a derived class sees the functions;
// a derived class whose set depends on its own members calls setAll itself.
LutFuncTriple::LutFuncTriple(const LutFunc* red, const LutFunc* green, const LutFunc* blue)
    : LutFuncTriple() {
  setAll(red, green, blue);
}

LutFuncTriple::~LutFuncTriple() = default;

void LutFuncTriple::eval(double x, double& r, double& g, double& b) const {
  r = channels_[0]->eval(x);
  g = channels_[1]->eval(x);
  b = channels_[2]->eval(x);
}

void LutFuncTriple::evalMany(const double* x, int count, double* r, double* g, double* b) const {
  channels_[0]->evalMany(x, count, r);
  channels_[1]->evalMany(x, count, g);
  channels_[2]->evalMany(x, count, b);
}

void LutFuncTriple::set(int channel, const LutFunc* f) {
  if (isChannel(channel)) channels_[channel] = f;
}

const LutFunc* LutFuncTriple::get(int channel) const {
  return isChannel(channel) ? channels_[channel] : identityLutFunc();
}

void LutFuncTriple::setAll(const LutFunc* red, const LutFunc* green, const LutFunc* blue) {
  set(0, red);
  set(1, green);
  set(2, blue);
}

}  // namespace CameraImageCore
