/*
 * Scales each channel about a fixed black code, with the gains its base class fetched from the
 * core.
 */
#include "colorcore/processing/cicProcessRgbGainNode.h"

namespace CameraImageCore {

ProcessRgbGainNode::ProcessRgbGainNode(int32_t nodeId, int32_t maxValue) : ProcessGainOffsetNode(nodeId, maxValue) {}

void ProcessRgbGainNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                   int32_t& outB) const {
  const int32_t v[3] = {r, g, b};
  int32_t* out[3] = {&outR, &outG, &outB};
  // The pivot maps to itself whatever the gain: with gain 2, 256 gives -256 + 512 = 256, and 300
  // gives 344.
  for (int c = 0; c < 3; ++c) *out[c] = roundClamped((1.0 - gain_[c]) * kBlackPivot + v[c] * gain_[c]);
}

void ProcessRgbGainNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  processEach(*this, in, out, count);
}

}  // namespace CameraImageCore
