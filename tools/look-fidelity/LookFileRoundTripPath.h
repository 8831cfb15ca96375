#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The look saved as a ".kvl" and loaded again by the window's model, as the
// colourist opens it, then shown by the viewer: what the file keeps of the
// look the viewer showed.
class LookFileRoundTripPath : public FidelityPath {
 public:
  std::string name() const override { return ".kvl round trip"; }
  FidelityPicture render(FidelitySession& session) override;
  bool replacesLook() const override { return true; }
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;
};

}  // namespace LookFidelity
