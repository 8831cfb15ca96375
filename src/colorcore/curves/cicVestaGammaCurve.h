#pragma once

#include "colorcore/curves/cicLutComposite.h"
#include "colorcore/curves/cicLutFuncTriple.h"

namespace CameraImageCore {

// A common curve followed by three per-channel curves. get(i) returns the
// whole chain of channel i, so a consumer taking the channels one by one
// applies both curves.
class VestaGammaCurve : public LutFuncTriple {
 public:
  VestaGammaCurve();
  VestaGammaCurve(const LutFunc* red, const LutFunc* green, const LutFunc* blue);
  ~VestaGammaCurve() override;

  void eval(double x, double& r, double& g, double& b) const override;
  void set(int channel, const LutFunc* f) override;
  const LutFunc* get(int channel) const override;
  void setPreCurve(const LutFunc* f);

 private:
  const LutFunc* preCurve_;
  LutComposite composites_[3];
};

}  // namespace CameraImageCore
