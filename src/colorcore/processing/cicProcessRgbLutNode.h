#pragma once

#include <cstddef>
#include <vector>

#include "colorcore/processing/cicProcessNode.h"

namespace CameraImageCore {

// A node's three curves as tables of lutSize 16-bit values (planar: all red,
// then green, then blue; else interleaved), each output shifted left (8
// turns 8-bit table values into 16-bit codes, 6 turns 10-bit values).
class ProcessRgbLutNode : public ProcessNode {
 public:
  ProcessRgbLutNode(int32_t nodeId, int lutSize, int planar, int32_t maxValue, int outputShift);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  void processTriples(const int32_t* in, int32_t* out, int count) const override;
  int update(CameraImageCore& core) override;

 private:
  // Inputs outside the table read its nearest end.
  int32_t at(int32_t v, int channel) const;

  int lutSize_;
  bool planar_;
  size_t stride_;
  size_t channelOffset_;
  std::vector<uint16_t> table_;
  int outputShift_;
};

}  // namespace CameraImageCore
