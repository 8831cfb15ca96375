/*
 * Gives processing nodes their common id and maximum value, and a fallback loop making one virtual
 * process call per pixel.
 */
#include "colorcore/processing/cicProcessNode.h"

namespace CameraImageCore {

ProcessNode::ProcessNode(int32_t nodeId, int32_t maxValue) : nodeId_(nodeId), maxValue_(maxValue) {}

ProcessNode::~ProcessNode() = default;

void ProcessNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  for (int i = 0; i < count; ++i, in += 3, out += 3) process(in[0], in[1], in[2], out[0], out[1], out[2]);
}

}  // namespace CameraImageCore
