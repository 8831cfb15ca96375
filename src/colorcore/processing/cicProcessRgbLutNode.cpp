/*
 * Looks each channel up in its own curve and shifts the result left. The constructor turns the
 * table layout into a stride and a channel offset, so that a single index formula serves planar
 * and interleaved tables alike.
 */
#include "colorcore/processing/cicProcessRgbLutNode.h"

#include <algorithm>

#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

ProcessRgbLutNode::ProcessRgbLutNode(int32_t nodeId, int lutSize, int planar, int32_t maxValue,
                                     int outputShift)
    : ProcessNode(nodeId, maxValue),
      lutSize_(std::max(lutSize, 1)),
      planar_(planar != 0),
      stride_(planar_ ? 1 : 3),
      channelOffset_(planar_ ? static_cast<size_t>(lutSize_) : 1),
      table_(3 * static_cast<size_t>(lutSize_)),
      outputShift_(outputShift) {}

// For entry 5 of channel 2 with 1024 entries, the planar index is 5 + 2 * 1024 = 2053 and the
// interleaved one 5 * 3 + 2 = 17.
int32_t ProcessRgbLutNode::at(int32_t v, int channel) const {
  const auto index = static_cast<size_t>(std::clamp<int32_t>(v, 0, lutSize_ - 1));
  return static_cast<int32_t>(table_[index * stride_ + channel * channelOffset_]) << outputShift_;
}

void ProcessRgbLutNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                                int32_t& outB) const {
  outR = at(r, 0);
  outG = at(g, 1);
  outB = at(b, 2);
}

int ProcessRgbLutNode::update(CameraImageCore& core) {
  std::vector<uint16_t> fresh(table_.size());
  // The core must fill the table in the layout that the stride and offset were derived from, so
  // the same planar flag goes along.
  const int code = core.getRgbLut16(nodeId(), lutSize_, fresh.data(), planar_, maxValue());
  if (code == 0) table_.swap(fresh);
  return code;
}

void ProcessRgbLutNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  processEach(*this, in, out, count);
}

}  // namespace CameraImageCore
