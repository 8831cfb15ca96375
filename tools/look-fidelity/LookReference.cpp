/*
 * Computes the look's picture pixel by pixel in double precision, from and to values on the 16-bit
 * code scale but without rounding to whole codes. The source passes through the CDL curves and
 * saturation matrix, and that result through the look's 3D function and the optional
 * normalisation. Both halves read the model's current look, so the model must not change between
 * them.
 */
#include "LookReference.h"

#include <algorithm>
#include <vector>

#include "FidelityPicture.h"
#include "app/look/LookModel.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ColorLuts.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/curves/cicLutFuncTriple.h"
#include "colorcore/functions3d/cicLutFunc3D.h"

namespace LookFidelity {

namespace {

constexpr double kFullScale = 65535.0;

double signal(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

FidelityPicture LookReference::render(LMR::LookModel& model, const FidelityPicture& source, bool normalise) {
  return renderAfterCdl(model, applyCdl(model, source), normalise);
}

FidelityPicture LookReference::applyCdl(LMR::LookModel& model, const FidelityPicture& source) {
  const CameraImageCore::Kova2ColorLuts& luts = model.getCameraImageCore()->colorLuts();
  const CameraImageCore::LutFuncTriple& curves = luts.cdlCurves();
  const double* matrix = luts.saturationMatrix();
  FidelityPicture result(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      const double* in = source.pixel(x, y);
      double graded[3];
      // Each channel is clamped before the matrix mixes them, so an overshoot in one cannot leak
      // into the others.
      for (int c = 0; c < 3; ++c) graded[c] = signal(curves.get(c)->eval(in[c] / kFullScale));
      double* out = result.pixel(x, y);
      for (int row = 0; row < 3; ++row) {
        const double* m = matrix + 3 * row;
        // The matrix is stored row by row. A row of 1.5, -0.4, -0.1 turns pure red into 1.5, which
        // is held at 1.
        out[row] = signal(m[0] * graded[0] + m[1] * graded[1] + m[2] * graded[2]) * kFullScale;
      }
    }
  }
  return result;
}

// A line at a time through the chain's many-point evaluation.
FidelityPicture LookReference::renderAfterCdl(LMR::LookModel& model, const FidelityPicture& cdlApplied,
                                              bool normalise) {
  const CameraImageCore::LutFunc3D* look =
      model.getCameraImageCore()->colorLuts().lut3DFunc(CameraImageCore::NodeId::kLookLut);
  // Unit gain and zero offset leave the values as they are when normalisation is off.
  double gain[3] = {1, 1, 1}, offset[3] = {0, 0, 0};
  if (normalise) model.getNormalization(gain, offset);
  const int width = cdlApplied.width();
  FidelityPicture result(width, cdlApplied.height());
  std::vector<double> r(width), g(width), b(width);
  for (int y = 0; y < cdlApplied.height(); ++y) {
    for (int x = 0; x < width; ++x) {
      const double* in = cdlApplied.pixel(x, y);
      r[x] = in[0] / kFullScale;
      g[x] = in[1] / kFullScale;
      b[x] = in[2] / kFullScale;
    }
    // Works in place: the line's inputs are replaced by the look's outputs.
    look->evalMany(width, r.data(), g.data(), b.data());
    for (int x = 0; x < width; ++x) {
      const double values[3] = {r[x], g[x], b[x]};
      double* out = result.pixel(x, y);
      // The look's output is not clamped before the gain: 1.02 with gain 0.9 and offset 0.05 gives
      // 0.968, where clamping first would give 0.95.
      for (int c = 0; c < 3; ++c) out[c] = signal(values[c] * gain[c] + offset[c]) * kFullScale;
    }
  }
  return result;
}

}  // namespace LookFidelity
