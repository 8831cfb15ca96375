#pragma once

#include <algorithm>

#include "colorcore/processing/cicProcessNode.h"

namespace CameraImageCore {

// A node's 3x3 matrix in fixed point with the given fraction bits (row k
// gives output channel k). The weighted sum is clamped to the scaled range
// before it is rounded back.
class ProcessRgbMatrixNode : public ProcessNode {
 public:
  ProcessRgbMatrixNode(int32_t nodeId, int fractionBits, int32_t maxValue);

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  void processTriples(const int32_t* in, int32_t* out, int count) const override;
  int update(CameraImageCore& core) override;

 private:
  // Output channel k. 64-bit sums: large coefficients or inputs cannot
  // overflow.
  int32_t row(int k, int32_t r, int32_t g, int32_t b) const {
    const int64_t s = std::clamp<int64_t>(
        int64_t{m_[3 * k]} * r + int64_t{m_[3 * k + 1]} * g + int64_t{m_[3 * k + 2]} * b, 0, limit_);
    return static_cast<int32_t>((s + half_) >> fractionBits_);
  }

  int32_t m_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int fractionBits_;
  int64_t limit_;
  int64_t half_;
};

}  // namespace CameraImageCore
