/*
 * Sends all three channels through one shared 16-bit table, which update replaces only when the
 * core delivers a complete new one.
 */
#include "colorcore/processing/cicProcessLutNode.h"

#include <algorithm>

#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

ProcessLutNode::ProcessLutNode(int32_t nodeId, int lutSize, int32_t maxValue, int inputShift)
    : ProcessNode(nodeId, maxValue), table_(static_cast<size_t>(std::max(lutSize, 1))), inputShift_(inputShift) {}

uint16_t ProcessLutNode::at(int32_t v) const {
  // With a shift of 6 and 1024 entries, code 65535 reads entry 1023. A negative code stays
  // negative after the shift and is clamped to entry 0.
  const int32_t index = std::clamp<int32_t>(v >> inputShift_, 0, static_cast<int32_t>(table_.size()) - 1);
  return table_[static_cast<size_t>(index)];
}

void ProcessLutNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                             int32_t& outB) const {
  outR = at(r);
  outG = at(g);
  outB = at(b);
}

int ProcessLutNode::update(CameraImageCore& core) {
  std::vector<uint16_t> fresh(table_.size());
  const int code = core.getLut16(nodeId(), static_cast<int>(fresh.size()), fresh.data(), maxValue());
  // The core writes into a separate vector, so a failed call cannot leave a half-filled table in
  // use.
  if (code == 0) table_.swap(fresh);
  return code;
}

void ProcessLutNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  processEach(*this, in, out, count);
}

}  // namespace CameraImageCore
