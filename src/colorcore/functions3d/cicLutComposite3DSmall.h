#pragma once

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

// A chain of at most ten borrowed 3D functions in a fixed array, built on the
// stack around one sampling call without allocating.
class LutComposite3DSmall : public LutFunc3D {
 public:
  static constexpr int kMaxFunctions = 10;

  LutComposite3DSmall();
  ~LutComposite3DSmall() override;

  // CicSignal 5 "Exceed maximum number of LutFun3D transformations" when ten
  // functions are held; the chain then stays as it was.
  void add(const LutFunc3D* f);
  void clear();
  int count() const { return count_; }
  const LutFunc3D* function(int i) const { return functions_[i]; }

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;
  void evalMany(int count, double* r, double* g, double* b) const override;
  // Those of the first function.
  const LutFunc3D* leadingCurves() const override;
  void evalManyAfterCurves(int count, double* r, double* g, double* b) const override;

 private:
  int count_ = 0;
  const LutFunc3D* functions_[kMaxFunctions] = {};
};

}  // namespace CameraImageCore
