/*
 * Runs colour values through a list of 3D functions, each working on the result of the one before.
 * The two free functions do the work on a plain pointer array, so that chains with different
 * storage can share them; the class adds a growing list.
 */
#include "colorcore/functions3d/cicLutComposite3D.h"

namespace CameraImageCore {

void evalChain(const LutFunc3D* const* functions, int count, double r, double g, double b,
               double& outR, double& outG, double& outB) {
  // The inputs are passed by value, so the results can be written straight back into r, g and b.
  for (int i = 0; i < count; ++i) functions[i]->eval(r, g, b, r, g, b);
  outR = r;
  outG = g;
  outB = b;
}

void evalChainMany(const LutFunc3D* const* functions, int count, int points, double* r,
                   double* g, double* b, bool afterCurves) {
  for (int i = 0; i < count; ++i) {
    // leadingCurves reports the curves of the first function only, so that one alone may skip
    // them; later functions run whole.
    if (i == 0 && afterCurves) {
      functions[i]->evalManyAfterCurves(points, r, g, b);
    } else {
      functions[i]->evalMany(points, r, g, b);
    }
  }
}

LutComposite3D::LutComposite3D() = default;

LutComposite3D::~LutComposite3D() = default;

void LutComposite3D::add(const LutFunc3D* f) { functions_.push_back(f); }

void LutComposite3D::eval(double r, double g, double b, double& outR, double& outG,
                          double& outB) const {
  evalChain(functions_.data(), static_cast<int>(functions_.size()), r, g, b, outR, outG, outB);
}

void LutComposite3D::evalMany(int count, double* r, double* g, double* b) const {
  evalChainMany(functions_.data(), static_cast<int>(functions_.size()), count, r, g, b);
}

const LutFunc3D* LutComposite3D::leadingCurves() const {
  return functions_.empty() ? nullptr : functions_.front()->leadingCurves();
}

void LutComposite3D::evalManyAfterCurves(int count, double* r, double* g, double* b) const {
  evalChainMany(functions_.data(), static_cast<int>(functions_.size()), count, r, g, b, true);
}

}  // namespace CameraImageCore
