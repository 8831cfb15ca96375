#pragma once

#include <string>

#include "FidelityPath.h"

namespace LookFidelity {

// The look as a camera records it in an MXF clip with a look LUT: the CDL in
// the camera header, the look's 33-point 3D LUT in the look block under the
// target's colour space name. The test tree's MXF generator writes the clip,
// the clip reader reads the look back into a fresh look model and the
// reference renders it. The clip holds the viewer's own table as a user 3D
// LUT, from which the core derives the normalisation anew.
class MxfLookPath : public FidelityPath {
 public:
  std::string name() const override { return "MXF look block"; }
  FidelityPicture render(FidelitySession& session) override;
  void expect(FidelitySession& session, const ErrorBudget& budget) override;
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;

 private:
  // How far a normalisation read back from an exact table of the look moves
  // full scale, per channel, in codes: the gain's change plus the offset's.
  double mNormalisationShift[3] = {0, 0, 0};

  // The generator's description of a one-frame clip with the model's look.
  static std::string clipDescription(FidelitySession& session, const std::string& codesFile);
  static std::string exactTable(const ErrorBudget& budget);
};

}  // namespace LookFidelity
