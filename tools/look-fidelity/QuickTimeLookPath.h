#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FidelityPath.h"

namespace LookFidelity {

// The look as a camera records it in a QuickTime movie's look keys (the
// core's own key values: look name, ASC CDL, and the video parameters or,
// for a user 3D LUT, the master LUT), written into a movie, read back by the
// clip reader into the window's look model, as opening the clip's look does,
// and shown by the viewer.
class QuickTimeLookPath : public FidelityPath {
 public:
  std::string name() const override { return "QuickTime look keys"; }
  FidelityPicture render(FidelitySession& session) override;
  bool replacesLook() const override { return true; }
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;

 private:
  // (name, type, value) as the movie generator takes them: type 0 hex bytes, 1 text.
  using Key = std::pair<std::string, std::string>;
  static std::vector<Key> lookKeys(FidelitySession& session);
  static void writeMovie(FidelitySession& session, const std::string& path, const std::vector<Key>& keys);
};

}  // namespace LookFidelity
