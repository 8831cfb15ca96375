#include "CpuPreviewPath.h"

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "ViewerGpuPath.h"
#include "app/look/CpuLook.h"
#include "tobel/img.h"

namespace LookFidelity {

namespace {

// The fixed-point saturation matrix: each of a row's three coefficients is
// rounded to 2^-13, which moves the row's sum by at most
// 3 x 65535 x 2^-14 = 12 codes, and the sum is rounded to the code; the CDL
// pre-LUT's entries are rounded to the code as the viewer's are.
constexpr double kInputError = 12.0 + 0.5 + 0.5;
static_assert(kInputError <= ErrorBudget::kSlopeReach);
// The 16-bit output; the table's nodes are the viewer's.
constexpr double kOutputRounding = 1.0;

}  // namespace

FidelityPicture CpuPreviewPath::render(FidelitySession& session) {
  const LMR::CpuLook look(session.model());
  Tobel::img<unsigned short> source;
  session.source().toImage(source);
  Tobel::img<unsigned short> output;
  LMR::CpuLook::allocate(output, 3, source.dy(), source.dx());
  look.apply(source, output);
  return FidelityPicture::fromImage(output);
}

Allowance CpuPreviewPath::allowance(const ErrorBudget& budget, size_t sample) const {
  const double inputs = budget.slope(sample) * kInputError + kOutputRounding;
  return {budget.tableError(sample) + inputs, ViewerGpuPath::tableAllowance(budget, sample) + inputs};
}

}  // namespace LookFidelity
