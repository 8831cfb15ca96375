#pragma once

#include "colorcore/processing/cicProcessNode.h"

namespace CameraImageCore {

// The base of the nodes that scale and shift each channel by the core's
// gains and offsets (offsets are fractions of full scale).
class ProcessGainOffsetNode : public ProcessNode {
 public:
  int update(CameraImageCore& core) override;
  // Gains 1, offsets 0.
  int reset();

 protected:
  ProcessGainOffsetNode(int32_t nodeId, int32_t maxValue);

  double gain_[3] = {1.0, 1.0, 1.0};
  double offset_[3] = {0.0, 0.0, 0.0};
};

}  // namespace CameraImageCore
