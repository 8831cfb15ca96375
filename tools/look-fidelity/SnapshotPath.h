#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The viewer toolbar's snapshot of one file type, taken as the user takes
// it (the file chooser answered) and decoded by ImageMagick.
class SnapshotPath : public FidelityPath {
 public:
  // type: one of ViewerSnapshots' type values; extension: its file's.
  SnapshotPath(std::string type, std::string extension);
  std::string name() const override;
  FidelityPicture render(FidelitySession& session) override;
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;

 private:
  // What the file's depth and codec lose of a sample in the channel.
  double fileError(int channel) const;

  std::string mType;
  std::string mExtension;
};

}  // namespace LookFidelity
