#pragma once

#include <string>

#include "FidelityPath.h"

namespace LookFidelity {

// The look as a camera records it in an MXF clip with a look LUT: the CDL in
// the camera header, the look's 33-point 3D LUT in the look block under the
// target's colour space name. The test tree's MXF generator writes the clip,
// the clip reader reads the look back into a fresh look model and the
// reference renders it.
class MxfLookPath : public FidelityPath {
 public:
  std::string name() const override { return "MXF look block"; }
  FidelityPicture render(FidelitySession& session) override;

 private:
  // The generator's description of a one-frame clip with the model's look.
  static std::string clipDescription(FidelitySession& session, const std::string& codesFile);
};

}  // namespace LookFidelity
