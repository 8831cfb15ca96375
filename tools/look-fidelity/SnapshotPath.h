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

 private:
  std::string mType;
  std::string mExtension;
};

}  // namespace LookFidelity
