/*
 * Maps RGB codes through a node's 3D function by scaling them to fractions of the maximum value,
 * interpolating in a sampled lattice and scaling back. The table and the interpolator go together:
 * update samples the core into a new table and hands it over, and both processing paths then read
 * it through the interpolator. Until an update succeeds, the lattice holds nothing from the core.
 */
#include "colorcore/processing/cicProcess3DLutNode.h"

#include <algorithm>

#include "colorcore/cores/cicCameraImageCore.h"
#include "colorcore/functions3d/cicLut3D.h"

namespace CameraImageCore {

// A size of zero or less gives an empty table; 33 gives 3 * 33 * 33 * 33 = 107811 values.
Process3DLutNode::Process3DLutNode(int32_t nodeId, int n, int planar, int32_t maxValue)
    : ProcessNode(nodeId, maxValue),
      n_(n),
      planar_(planar),
      table_(3 * static_cast<size_t>(n > 0 ? n : 0) * n * n),
      lut_(std::make_unique<Lut3D>()),
      inverseMax_(maxValue > 0 ? 1.0 / maxValue : 0.0) {}

Process3DLutNode::~Process3DLutNode() = default;

void Process3DLutNode::process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                               int32_t& outB) const {
  double rr = 0.0;
  double gg = 0.0;
  double bb = 0.0;
  lut_->eval(r * inverseMax_, g * inverseMax_, b * inverseMax_, rr, gg, bb);
  outR = roundClamped(rr * maxValue());
  outG = roundClamped(gg * maxValue());
  outB = roundClamped(bb * maxValue());
}

void Process3DLutNode::processTriples(const int32_t* in, int32_t* out, int count) const {
  constexpr int kChunk = 256;
  const int32_t maximum = maxValue();
  const double inverseMax = inverseMax_;
  double r[kChunk];
  double g[kChunk];
  double b[kChunk];
  for (int first = 0; first < count; first += kChunk, in += 3 * kChunk, out += 3 * kChunk) {
    const int n = std::min(kChunk, count - first);
    // The whole chunk is read into the locals before any of it is written, so in and out may be
    // the same array.
    for (int i = 0; i < n; ++i) {
      r[i] = in[3 * i] * inverseMax;
      g[i] = in[3 * i + 1] * inverseMax;
      b[i] = in[3 * i + 2] * inverseMax;
    }
    lut_->evalMany(n, r, g, b);
    for (int i = 0; i < n; ++i) {
      out[3 * i] = roundClamped(r[i] * maximum, maximum);
      out[3 * i + 1] = roundClamped(g[i] * maximum, maximum);
      out[3 * i + 2] = roundClamped(b[i] * maximum, maximum);
    }
  }
}

int Process3DLutNode::update(CameraImageCore& core) {
  std::vector<uint16_t> fresh(table_.size());
  const int code = core.get3DLut16(nodeId(), n_, fresh.data(), planar_, maxValue());
  if (code != 0) return code;
  // The interpolator borrows the table: it takes the new one before the old
  // one goes.
  lut_->setTable(n_, fresh.data(), planar_, maxValue());
  // Swapping moves no elements, so the pointer just lent to the interpolator stays valid in
  // table_; a copy would leave it dangling.
  table_.swap(fresh);
  return 0;
}

}  // namespace CameraImageCore
