#pragma once

#include <vector>

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

// A chain of 3D functions evaluated in the order they were added; empty it is
// the identity. The functions are borrowed and must outlive the chain's use.
class LutComposite3D : public LutFunc3D {
 public:
  LutComposite3D();
  ~LutComposite3D() override;

  void add(const LutFunc3D* f);
  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;
  void evalMany(int count, double* r, double* g, double* b) const override;
  // Those of the first function.
  const LutFunc3D* leadingCurves() const override;
  void evalManyAfterCurves(int count, double* r, double* g, double* b) const override;

 private:
  std::vector<const LutFunc3D*> functions_;
};

// Runs (r, g, b) through count functions in order; shared by both chains.
void evalChain(const LutFunc3D* const* functions, int count, double r, double g, double b,
               double& outR, double& outG, double& outB);
// The same for many points in place, one function after the other; with
// afterCurves the first function skips its leading curves.
void evalChainMany(const LutFunc3D* const* functions, int count, int points, double* r,
                   double* g, double* b, bool afterCurves = false);

}  // namespace CameraImageCore
