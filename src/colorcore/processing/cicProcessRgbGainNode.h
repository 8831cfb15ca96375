#pragma once

#include "colorcore/processing/cicProcessGainOffsetNode.h"

namespace CameraImageCore {

// The white-balance gains, applied around the black code 256 rather than 0.
class ProcessRgbGainNode : public ProcessGainOffsetNode {
 public:
  static constexpr int32_t kBlackPivot = 256;

  ProcessRgbGainNode(int32_t nodeId, int32_t maxValue);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  void processTriples(const int32_t* in, int32_t* out, int count) const override;
};

}  // namespace CameraImageCore
