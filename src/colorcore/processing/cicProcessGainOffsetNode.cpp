/*
 * Holds the per-channel gains and offsets for the nodes derived from it, taken from the core by
 * update or set to neutral by reset.
 */
#include "colorcore/processing/cicProcessGainOffsetNode.h"

#include "colorcore/cores/cicCameraImageCore.h"
#include "colorcore/cores/cicGainOffset.h"

namespace CameraImageCore {

ProcessGainOffsetNode::ProcessGainOffsetNode(int32_t nodeId, int32_t maxValue)
    : ProcessNode(nodeId, maxValue) {}

int ProcessGainOffsetNode::update(CameraImageCore& core) {
  GainOffset record;
  const int code = core.getGainOffset(nodeId(), &record);
  // Leaving before the copy keeps the previous gains and offsets when the core reports a failure.
  if (code != 0) return code;
  for (int c = 0; c < 3; ++c) {
    gain_[c] = record.gain[c];
    offset_[c] = record.offset[c];
  }
  return 0;
}

int ProcessGainOffsetNode::reset() {
  for (int c = 0; c < 3; ++c) {
    gain_[c] = 1.0;
    offset_[c] = 0.0;
  }
  return 0;
}

}  // namespace CameraImageCore
