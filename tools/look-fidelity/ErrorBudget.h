#pragma once

#include <cstddef>
#include <vector>

#include "FidelityPicture.h"

namespace LMR {
class LookModel;
}

namespace LookFidelity {

// What rendering a look costs before any path adds its own error, sample by
// sample of the frame: the look itself in double precision, the viewer's
// 33-point table of the look evaluated exactly (its 16-bit nodes,
// tetrahedral, then the normalisation), how far that table strays from the
// look, and how steep it is. A path's bound is built from these and from its
// own causes (FidelityPath::allowance), so each sample is held to what its
// colour can lose on the path, not to the worst any frame gave.
class ErrorBudget {
 public:
  // The model's current look over the source, normalised or not.
  ErrorBudget(LMR::LookModel& model, const FidelityPicture& source, bool normalise);

  // The look itself, as LookReference renders it.
  const FidelityPicture& look() const { return mLook; }
  // The viewer's table of the look, evaluated exactly at every sample.
  const FidelityPicture& table() const { return mTable; }
  // The CDL and saturation's output at every sample, in 16-bit codes.
  const FidelityPicture& graded() const { return mGraded; }
  // |table - look|: the table's own interpolation error, which the
  // look's curvature between the nodes gives.
  double tableError(size_t sample) const;
  // How far the table's output moves when its input moves by one code in
  // each channel: the sum over the input channels of the largest change
  // within kSlopeReach codes either way, per code.
  double slope(size_t sample) const { return mSlope[sample]; }

  // The farthest an input error may reach for the slope to hold: the
  // table is linear within each of its tetrahedra, 2,048 codes wide.
  static constexpr double kSlopeReach = 16.0;

 private:
  void measureSlope(LMR::LookModel& model, bool normalise);

  FidelityPicture mGraded;
  FidelityPicture mLook;
  FidelityPicture mTable;
  std::vector<double> mSlope;
};

}  // namespace LookFidelity
