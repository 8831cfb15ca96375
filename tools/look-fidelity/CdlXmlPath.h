#pragma once

#include "FidelityBreak.h"
#include "FidelityPath.h"

namespace LookFidelity {

// The look's ASC CDL exported as XML and applied by OpenColorIO, the rest of
// the look after it as the reference computes it: what a grading system
// makes of the CDL the program hands over.
class CdlXmlPath : public FidelityPath {
 public:
  explicit CdlXmlPath(FidelityBreak fault) : mGainError(fault == FidelityBreak::kCdlGain) {}
  std::string name() const override { return "CDL XML (OCIO)"; }
  FidelityPicture render(FidelitySession& session) override;

 private:
  bool mGainError;
};

}  // namespace LookFidelity
