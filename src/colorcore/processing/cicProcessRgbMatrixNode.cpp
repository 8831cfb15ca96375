#include "colorcore/processing/cicProcessRgbMatrixNode.h"

#include <algorithm>

#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

ProcessRgbMatrixNode::ProcessRgbMatrixNode(int32_t nodeId, int fractionBits, int32_t maxValue)
    : ProcessNode(nodeId, maxValue),
      fractionBits_(std::clamp(fractionBits, 0, 30)),
      limit_(static_cast<int64_t>(maxValue) << fractionBits_),
      half_(fractionBits_ > 0 ? int64_t{1} << (fractionBits_ - 1) : 0) {}

void ProcessRgbMatrixNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                                   int32_t& outB) const {
  int32_t* out[3] = {&outR, &outG, &outB};
  for (int k = 0; k < 3; ++k) {
    // 64-bit sums: large coefficients or inputs cannot overflow.
    const int64_t s = std::clamp<int64_t>(int64_t{m_[3 * k]} * r + int64_t{m_[3 * k + 1]} * g +
                                              int64_t{m_[3 * k + 2]} * b,
                                          0, limit_);
    *out[k] = static_cast<int32_t>((s + half_) >> fractionBits_);
  }
}

int ProcessRgbMatrixNode::update(CameraImageCore& core) {
  int fresh[9];
  const int code = core.getMatrixFixed(nodeId(), fresh, 1 << fractionBits_);
  if (code == 0) std::copy(fresh, fresh + 9, m_);
  return code;
}

}  // namespace CameraImageCore
