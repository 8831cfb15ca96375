#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The look saved as a ".kvl" by the window's model and loaded by a fresh
// one, rendered by the reference: what the file keeps of the look.
class LookFileRoundTripPath : public FidelityPath {
 public:
  std::string name() const override { return ".kvl round trip"; }
  FidelityPicture render(FidelitySession& session) override;
};

}  // namespace LookFidelity
