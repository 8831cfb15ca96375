#pragma once

#include "FidelityPath.h"

namespace LookFidelity {

// The viewer's GPU program without the display calibration: the picture
// the snapshots take, rendered offscreen and read back at 16 bits.
class ViewerGpuPath : public FidelityPath {
 public:
  std::string name() const override { return "viewer GPU"; }
  FidelityPicture render(FidelitySession& session) override;
};

}  // namespace LookFidelity
