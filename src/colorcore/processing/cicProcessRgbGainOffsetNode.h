#pragma once

#include "colorcore/processing/cicProcessGainOffsetNode.h"

namespace CameraImageCore {

// Gain, then offset as a fraction of full scale, per channel.
class ProcessRgbGainOffsetNode : public ProcessGainOffsetNode {
 public:
  ProcessRgbGainOffsetNode(int32_t nodeId, int32_t maxValue);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
};

}  // namespace CameraImageCore
