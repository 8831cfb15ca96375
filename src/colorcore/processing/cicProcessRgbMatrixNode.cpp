/*
 * Multiplies RGB triples by a fixed-point 3x3 matrix whose coefficients update fetches at the
 * scale the constructor settled.
 */
#include "colorcore/processing/cicProcessRgbMatrixNode.h"

#include <algorithm>

#include "colorcore/cores/cicCameraImageCore.h"

namespace CameraImageCore {

// At most 30 fraction bits keep the scale 1 << fractionBits_ within an int. With 12 bits the scale
// is 4096 and half_ is 2048, so a sum of 6144 rounds to (6144 + 2048) >> 12 = 2.
ProcessRgbMatrixNode::ProcessRgbMatrixNode(int32_t nodeId, int fractionBits, int32_t maxValue)
    : ProcessNode(nodeId, maxValue),
      fractionBits_(std::clamp(fractionBits, 0, 30)),
      limit_(static_cast<int64_t>(maxValue) << fractionBits_),
      half_(fractionBits_ > 0 ? int64_t{1} << (fractionBits_ - 1) : 0) {}

void ProcessRgbMatrixNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                                   int32_t& outB) const {
  outR = row(0, r, g, b);
  outG = row(1, r, g, b);
  outB = row(2, r, g, b);
}

int ProcessRgbMatrixNode::update(CameraImageCore& core) {
  int fresh[9];
  const int code = core.getMatrixFixed(nodeId(), fresh, 1 << fractionBits_);
  if (code == 0) std::copy(fresh, fresh + 9, m_);
  return code;
}

void ProcessRgbMatrixNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  processEach(*this, in, out, count);
}

}  // namespace CameraImageCore
