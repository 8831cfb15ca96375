#pragma once

#include <cstddef>
#include <vector>

#include "FidelityPicture.h"
#include "LookLattice.h"

namespace LMR {
class LookModel;
}

namespace LookFidelity {

// What rendering a look costs before any path adds its own error, sample by
// sample of the frame, all of it from the look itself: the look in double
// precision, what an exact 33-point table of the look gives (LookLattice,
// then the normalisation), how far that table strays from the look, and how
// steep it is. No table the product sampled enters the budget: a fault
// inside one shows as a picture beyond its bound. A path's bound is built
// from these and from its own causes (FidelityPath::allowance), so each
// sample is held to what its colour can lose on the path, not to the worst
// any frame gave.
class ErrorBudget {
 public:
  // The size of the look's table, as the viewer holds it and every export
  // is sampled from it.
  static constexpr int kTableSize = 33;

  // The model's current look over the source, normalised or not.
  ErrorBudget(LMR::LookModel& model, const FidelityPicture& source, bool normalise);

  // The look itself, as LookReference renders it.
  const FidelityPicture& look() const { return mLook; }
  // The exact table of the look at every sample.
  const FidelityPicture& table() const { return mTable; }
  // The CDL and saturation's output at every sample, in 16-bit codes.
  const FidelityPicture& graded() const { return mGraded; }
  // How far a table of the look may stray from the look at a sample: the
  // exact table's interpolation error, which the look's curvature between
  // the nodes gives, and a node's rounding to the 16-bit code.
  double tableError(size_t sample) const;
  // Half a 16-bit code of a table node, carried through the normalisation.
  double nodeRounding(size_t sample) const { return mNodeRounding[sample % 3]; }
  // How far the table's output moves when its input moves by one code in
  // each channel: the sum over the input channels of the largest change
  // within kSlopeReach codes either way, per code.
  double slope(size_t sample) const { return mSlope[sample]; }
  // The exact table at a colour the CDL stage gave (0..1 per channel).
  void tableValue(const double graded[3], double out[3]) const { mLattice.evaluate(graded, out); }
  // The same normalised and not clamped, as a 3D LUT export samples the look.
  void exportValue(const double graded[3], double out[3]) const;

  // The farthest an input error may reach for the slope to hold: the
  // table is linear within each of its tetrahedra, 2,048 codes wide.
  static constexpr double kSlopeReach = 16.0;

 private:
  // The exact table over a graded picture, then the viewer's normalisation
  // (when it normalises), clamped as the viewer clamps.
  FidelityPicture renderTable(const FidelityPicture& graded) const;

  LookLattice mLattice;
  bool mNormalise;
  double mGain[3] = {1, 1, 1};
  double mOffset[3] = {0, 0, 0};
  double mNodeRounding[3] = {0.5, 0.5, 0.5};
  FidelityPicture mGraded;
  FidelityPicture mLook;
  FidelityPicture mTable;
  std::vector<double> mSlope;
};

}  // namespace LookFidelity
