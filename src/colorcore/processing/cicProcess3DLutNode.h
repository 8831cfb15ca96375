#pragma once

#include <memory>
#include <vector>

#include "colorcore/processing/cicProcessNode.h"

namespace CameraImageCore {

class Lut3D;

// A node's 3D function sampled on an N x N x N lattice at the maximum value,
// evaluated by tetrahedral interpolation.
class Process3DLutNode : public ProcessNode {
 public:
  Process3DLutNode(int32_t nodeId, int n, int planar, int32_t maxValue);
  ~Process3DLutNode() override;

  void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
               int32_t& outB) const override;
  // A chunk at a time through the interpolator's own loop.
  void processTriples(const int32_t* in, int32_t* out, int count) const override;
  // The lattice goes to the interpolator whatever the core reported (a
  // refused sampling leaves the previous lattice).
  int update(CameraImageCore& core) override;

 private:
  int n_;
  int planar_;
  std::vector<uint16_t> table_;
  std::unique_ptr<Lut3D> lut_;
  double inverseMax_;
};

}  // namespace CameraImageCore
