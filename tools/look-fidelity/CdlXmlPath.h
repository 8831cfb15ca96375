#pragma once

#include "FidelityBreak.h"
#include "FidelityPath.h"

namespace LookFidelity {

// The look's ASC CDL exported as XML, read by OpenColorIO as a grading
// system reads it, set on the window's look model as the look panel sets
// the CDL, and shown by the viewer: what the file hands over of the CDL the
// viewer showed. The rest of the look stays the model's.
class CdlXmlPath : public FidelityPath {
 public:
  explicit CdlXmlPath(FidelityBreak fault) : mGainError(fault == FidelityBreak::kCdlGain) {}
  std::string name() const override { return "CDL XML (OCIO)"; }
  FidelityPicture render(FidelitySession& session) override;
  bool replacesLook() const override { return true; }
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;

 private:
  bool mGainError;
};

}  // namespace LookFidelity
