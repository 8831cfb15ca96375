#pragma once

#include "colorcore/curves/cicLutFuncRgb.h"

namespace CameraImageCore {

class LutFunc;

// Three independent curves, one per channel; the identity by default.
class LutFuncTriple : public LutFuncRgb {
 public:
  LutFuncTriple();
  LutFuncTriple(const LutFunc* red, const LutFunc* green, const LutFunc* blue);
  ~LutFuncTriple() override;

  void eval(double x, double& r, double& g, double& b) const override;
  void evalMany(const double* x, int count, double* r, double* g, double* b) const override;
  // Channel 0 red, 1 green, 2 blue; other channels are ignored by set and
  // give the identity from get.
  virtual void set(int channel, const LutFunc* f);
  virtual const LutFunc* get(int channel) const;
  void setAll(const LutFunc* red, const LutFunc* green, const LutFunc* blue);

 protected:
  static bool isChannel(int channel) { return channel >= 0 && channel < 3; }

  const LutFunc* channels_[3];
};

}  // namespace CameraImageCore
