/*
 * Works out per-sample error figures by comparing a look rendered directly with the same look read
 * from a 33-point table. The constructor does all the rendering: the CDL stage first, then the
 * look and the table from its result, then shifted copies of the graded picture for the slope. The
 * accessors afterwards only combine stored values.
 */
#include "ErrorBudget.h"

#include <algorithm>
#include <cmath>

#include "LookReference.h"
#include "app/look/LookModel.h"

namespace LookFidelity {

namespace {

constexpr double kFullScale = 65535.0;

}  // namespace

ErrorBudget::ErrorBudget(LMR::LookModel& model, const FidelityPicture& source, bool normalise)
    : mLattice(model, kTableSize),
      mNormalise(normalise),
      mGraded(LookReference::applyCdl(model, source)),
      mLook(LookReference::renderAfterCdl(model, mGraded, normalise)),
      mSlope(source.samples(), 0.0) {
  // renderTable() reads gain and offset, so they must be fetched before its first call.
  model.getNormalization(mGain, mOffset);
  // A gain of 1.2 gives 0.6 codes; gains below 1 still count as 0.5.
  for (int c = 0; c < 3; ++c) mNodeRounding[c] = 0.5 * std::max(1.0, std::abs(mGain[c]));
  mTable = renderTable(mGraded);
  for (int channel = 0; channel < 3; ++channel) {
    std::vector<double> steepest(source.samples(), 0.0);
    for (const double step : {-kSlopeReach, kSlopeReach}) {
      FidelityPicture moved = mGraded;
      for (size_t i = channel; i < moved.samples(); i += 3) moved[i] = std::clamp(moved[i] + step, 0.0, kFullScale);
      const FidelityPicture shifted = renderTable(moved);
      // The larger change of the two directions counts, so a step cut short by the clamp does not
      // hide the slope on the other side.
      for (size_t i = 0; i < shifted.samples(); ++i)
        steepest[i] = std::max(steepest[i], std::abs(shifted[i] - mTable[i]) / kSlopeReach);
    }
    for (size_t i = 0; i < mSlope.size(); ++i) mSlope[i] += steepest[i];
  }
}

FidelityPicture ErrorBudget::renderTable(const FidelityPicture& graded) const {
  FidelityPicture result(graded.width(), graded.height());
  for (size_t i = 0; i < graded.samples(); i += 3) {
    const double in[3] = {graded[i] / kFullScale, graded[i + 1] / kFullScale, graded[i + 2] / kFullScale};
    double out[3];
    mLattice.evaluate(in, out);
    for (int c = 0; c < 3; ++c) {
      const double value = mNormalise ? out[c] * mGain[c] + mOffset[c] : out[c];
      result[i + c] = std::clamp(value, 0.0, 1.0) * kFullScale;
    }
  }
  return result;
}

void ErrorBudget::exportValue(const double graded[3], double out[3]) const {
  mLattice.evaluate(graded, out);
  for (int c = 0; c < 3; ++c) out[c] = out[c] * mGain[c] + mOffset[c];
}

double ErrorBudget::tableError(size_t sample) const {
  return std::abs(mTable[sample] - mLook[sample]) + nodeRounding(sample);
}

}  // namespace LookFidelity
