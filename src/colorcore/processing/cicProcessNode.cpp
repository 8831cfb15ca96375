#include "colorcore/processing/cicProcessNode.h"

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

ProcessNode::ProcessNode(int32_t nodeId, int32_t maxValue) : nodeId_(nodeId), maxValue_(maxValue) {}

ProcessNode::~ProcessNode() = default;

void ProcessNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  for (int i = 0; i < count; ++i, in += 3, out += 3) process(in[0], in[1], in[2], out[0], out[1], out[2]);
}

int32_t ProcessNode::roundClamped(double v) const {
  const double rounded = v + 0.5;
  if (!(rounded > 0.0)) return 0;
  if (rounded >= maxValue_) return maxValue_;
  return truncateToInt32(rounded);
}

}  // namespace CameraImageCore
