#pragma once

#include <vector>

#include "colorcore/processing/cicProcessNode.h"

namespace CameraImageCore {

// A node's 1D curve as a table of lutSize 16-bit values, applied to each
// channel after shifting the input right (a shift of 6 reads 16-bit codes
// through 1024 entries).
class ProcessLutNode : public ProcessNode {
 public:
  ProcessLutNode(int32_t nodeId, int lutSize, int32_t maxValue, int inputShift);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  void processTriples(const int32_t* in, int32_t* out, int count) const override;
  int update(CameraImageCore& core) override;

 private:
  // Inputs outside the table read its nearest end.
  uint16_t at(int32_t v) const;

  std::vector<uint16_t> table_;
  int inputShift_;
};

}  // namespace CameraImageCore
