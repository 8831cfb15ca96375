/*
 * Sends each channel through its own 1D curve. Constructors and setters only store pointers, and
 * eval calls through all three, so each slot must point to a live curve by the time it runs; the
 * default constructor fills them with the identity.
 */
#include "colorcore/functions3d/cicLutAdapter.h"

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicLutFuncTriple.h"

namespace CameraImageCore {

LutAdapter::LutAdapter() : functions_{identityLutFunc(), identityLutFunc(), identityLutFunc()} {}

LutAdapter::LutAdapter(const LutFunc* red, const LutFunc* green, const LutFunc* blue)
    : functions_{red, green, blue} {}

LutAdapter::LutAdapter(const LutFuncTriple& triple) : LutAdapter() { setFromTriple(triple); }

LutAdapter::~LutAdapter() = default;

void LutAdapter::setFunctions(const LutFunc* red, const LutFunc* green, const LutFunc* blue) {
  functions_[0] = red;
  functions_[1] = green;
  functions_[2] = blue;
}

// Reads the three pointers once and keeps no reference to the triple itself.
void LutAdapter::setFromTriple(const LutFuncTriple& triple) {
  setFunctions(triple.get(0), triple.get(1), triple.get(2));
}

int LutAdapter::setFunction(int channel, const LutFunc* f) {
  if (channel >= 0 && channel < 3) functions_[channel] = f;
  return channel;
}

void LutAdapter::eval(double r, double g, double b, double& outR, double& outG,
                      double& outB) const {
  outR = functions_[0]->eval(r);
  outG = functions_[1]->eval(g);
  outB = functions_[2]->eval(b);
}

}  // namespace CameraImageCore
