#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The look's ASC CDL exported as XML and applied by OpenColorIO, the rest of
// the look after it as the reference computes it: what a grading system
// makes of the CDL the program hands over.
class CdlXmlPath : public FidelityPath {
 public:
  std::string name() const override { return "CDL XML (OCIO)"; }
  FidelityPicture render(FidelitySession& session) override;
};

}  // namespace LookFidelity
