#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The viewer's GPU program without the display calibration: the picture
// the snapshots take, rendered offscreen and read back at 16 bits.
class ViewerGpuPath : public FidelityPath {
 public:
  std::string name() const override { return "viewer GPU"; }
  FidelityPicture render(FidelitySession& session) override;
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;

  // The viewer against its table evaluated exactly: its 16-bit input
  // through the table's slope and its 16-bit output.
  static double tableAllowance(const ErrorBudget& budget, size_t sample);
  // The viewer against the look: the table's own error on top.
  static double lookAllowance(const ErrorBudget& budget, size_t sample);
  // A look read back from a file and shown again, against the viewer
  // before: the CDL comes back rounded (a look file's 32-bit floats, the
  // CDL XML's six digits), so the CDL stage may round a code the other way
  // at the table's input, and a table node computed from the read-back
  // parameters may round the other way.
  static double reloadAllowance(const ErrorBudget& budget, size_t sample);
};

}  // namespace LookFidelity
