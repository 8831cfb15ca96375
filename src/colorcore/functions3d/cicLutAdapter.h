#pragma once

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

class LutFunc;
class LutFuncTriple;

// Three borrowed 1D curves applied channel by channel, no mixing; the identity
// by default.
class LutAdapter : public LutFunc3D {
 public:
  LutAdapter();
  LutAdapter(const LutFunc* red, const LutFunc* green, const LutFunc* blue);
  // Channels 0, 1 and 2 of the triple as red, green and blue.
  explicit LutAdapter(const LutFuncTriple& triple);
  ~LutAdapter() override;

  void setFunctions(const LutFunc* red, const LutFunc* green, const LutFunc* blue);
  void setFromTriple(const LutFuncTriple& triple);
  // Replaces the curve of channel 0, 1 or 2 (other channels change nothing)
  // and returns the channel.
  int setFunction(int channel, const LutFunc* f);

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;
  // The adapter is nothing but per-channel curves: nothing follows them.
  const LutFunc3D* leadingCurves() const override { return this; }
  void evalManyAfterCurves(int, double*, double*, double*) const override {}

 private:
  const LutFunc* functions_[3];
};

}  // namespace CameraImageCore
