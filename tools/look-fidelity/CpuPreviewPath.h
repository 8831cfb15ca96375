#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The CPU preview of looks and clips (the application's CpuLook over the
// colour core's reference-value calculator) on the 16-bit source.
class CpuPreviewPath : public FidelityPath {
 public:
  std::string name() const override { return "CPU preview"; }
  // A preview shows the look file's own picture: its chain ends with the
  // look's video normalisation, whatever the viewer's switch says.
  bool followsViewerNormalization() const override { return false; }
  FidelityPicture render(FidelitySession& session) override;
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;
};

}  // namespace LookFidelity
