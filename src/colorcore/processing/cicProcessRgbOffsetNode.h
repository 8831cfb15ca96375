#pragma once

#include "colorcore/processing/cicProcessGainOffsetNode.h"

namespace CameraImageCore {

// Offsets added to each channel as fractions of full scale.
class ProcessRgbOffsetNode : public ProcessGainOffsetNode {
 public:
  ProcessRgbOffsetNode(int32_t nodeId, int32_t maxValue);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  void processTriples(const int32_t* in, int32_t* out, int count) const override;
};

}  // namespace CameraImageCore
