#pragma once

#include "colorcore/processing/cicProcessGainOffsetNode.h"

namespace CameraImageCore {

// Gain, then offset as a fraction of full scale, per channel.
class ProcessRgbGainOffsetNode : public ProcessGainOffsetNode {
 public:
  ProcessRgbGainOffsetNode(int32_t nodeId, int32_t maxValue);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  void processTriples(const int32_t* in, int32_t* out, int count) const override;

 private:
  int32_t channel(int32_t v, int c) const { return roundClamped(v * gain_[c] + maxValue() * offset_[c]); }
};

}  // namespace CameraImageCore
