#include "ViewerGpuPath.h"

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "sefra/GlTurn.h"
#include "sefra/Texture.h"

namespace LookFidelity {

namespace {

// The CDL stage hands the table 16-bit codes: the pre-LUT's entries are
// rounded to the code (half a code) and the saturation matrix's output is
// kept at 16 bits (half a code).
constexpr double kInputRounding = 1.0;
// The 16-bit output (half a code) and the GPU's single precision (below a
// hundredth of a code over the table's interpolation).
constexpr double kOutputRounding = 1.0;
// The CDL rounded by a file moves the CDL curves' results by far less than
// a code, but each pre-LUT entry may then round a code the other way; the
// saturation matrix carries those into its output by its row's absolute
// sum (1.6 - 0.6 x the channel's luma weight at saturation 1.3, below 2),
// and its 16-bit output may round one more code the other way.
constexpr double kReloadedInput = 3.0;
// A node of the table, rebuilt from the read-back look, rounds a code the
// other way at most; the interpolation keeps that.
constexpr double kReloadedNode = 1.0;

}  // namespace

FidelityPicture ViewerGpuPath::render(FidelitySession& session) {
  const sefra::GlTurn turn;
  sefra::Texture rendered(session.window().getGpu());
  session.window().getViewer()->renderWithoutCalibration(rendered);
  return FidelityPicture::fromTexture(rendered);
}

// The viewer is measured against its own earlier render: the same program
// on the same input gives the same codes.
Allowance ViewerGpuPath::allowance(const ErrorBudget& budget, size_t sample) const {
  return {lookAllowance(budget, sample), 0.0};
}

double ViewerGpuPath::tableAllowance(const ErrorBudget& budget, size_t sample) {
  return budget.slope(sample) * kInputRounding + kOutputRounding;
}

double ViewerGpuPath::lookAllowance(const ErrorBudget& budget, size_t sample) {
  return budget.tableError(sample) + tableAllowance(budget, sample);
}

double ViewerGpuPath::reloadAllowance(const ErrorBudget& budget, size_t sample) {
  return budget.slope(sample) * kReloadedInput + kReloadedNode;
}

}  // namespace LookFidelity
