/*
 * Applies gain and then offset to each channel, one pixel at a time or over a run, with the same
 * arithmetic in both paths.
 */
#include "colorcore/processing/cicProcessRgbGainOffsetNode.h"

namespace CameraImageCore {

ProcessRgbGainOffsetNode::ProcessRgbGainOffsetNode(int32_t nodeId, int32_t maxValue) : ProcessGainOffsetNode(nodeId, maxValue) {}

void ProcessRgbGainOffsetNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                   int32_t& outB) const {
  outR = channel(r, 0);
  outG = channel(g, 1);
  outB = channel(b, 2);
}

void ProcessRgbGainOffsetNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  // Kept in locals: the stores to out could otherwise be the members.
  const int32_t maximum = maxValue();
  const double gain[3] = {gain_[0], gain_[1], gain_[2]};
  // The offset is scaled to codes once per run: 0.1 at a maximum of 1000 adds 100 after the gain.
  const double shift[3] = {maximum * offset_[0], maximum * offset_[1], maximum * offset_[2]};
  for (int i = 0; i < 3 * count; i += 3) {
    for (int c = 0; c < 3; ++c) out[i + c] = roundClamped(in[i + c] * gain[c] + shift[c], maximum);
  }
}

}  // namespace CameraImageCore
