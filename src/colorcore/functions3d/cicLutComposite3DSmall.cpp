/*
 * Keeps borrowed functions in a fixed array filled from the front, with count_ marking the slots
 * in use. Evaluation is handed to evalChain and evalChainMany, and the curves a sampler may run
 * ahead are those of slot 0.
 */
#include "colorcore/functions3d/cicLutComposite3DSmall.h"

#include "colorcore/functions3d/cicLutComposite3D.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

LutComposite3DSmall::LutComposite3DSmall() = default;

LutComposite3DSmall::~LutComposite3DSmall() = default;

void LutComposite3DSmall::add(const LutFunc3D* f) {
  // Tested before the write: the tenth add fills slot 9, and the next one throws with count_ still
  // 10.
  if (count_ >= kMaxFunctions) {
    throw CicSignal(5, CIC_WHERE("cicLutComposite", __LINE__),
                    "Exceed maximum number of LutFun3D transformations");
  }
  functions_[count_++] = f;
}

// Drops the pointers without deleting anything, as the functions are borrowed. The chain is then
// the identity and can be filled again.
void LutComposite3DSmall::clear() {
  for (int i = 0; i < count_; ++i) functions_[i] = nullptr;
  count_ = 0;
}

void LutComposite3DSmall::eval(double r, double g, double b, double& outR, double& outG,
                               double& outB) const {
  evalChain(functions_, count_, r, g, b, outR, outG, outB);
}

void LutComposite3DSmall::evalMany(int count, double* r, double* g, double* b) const {
  evalChainMany(functions_, count_, count, r, g, b);
}

const LutFunc3D* LutComposite3DSmall::leadingCurves() const {
  return count_ == 0 ? nullptr : functions_[0]->leadingCurves();
}

void LutComposite3DSmall::evalManyAfterCurves(int count, double* r, double* g, double* b) const {
  evalChainMany(functions_, count_, count, r, g, b, true);
}

}  // namespace CameraImageCore
