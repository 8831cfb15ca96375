#pragma once

#include <cstdint>

namespace CameraImageCore {

class CameraImageCore;

// The integer, per-pixel mirror of one node of an image core: it caches the
// node's data as the core delivers it (at the node's maximum value, which
// stands for 1.0) and maps RGB code values with it. Not the GPU layer's
// processing-node graph: these work on the CPU, one triple at a time.
class ProcessNode {
 public:
  virtual ~ProcessNode();
  ProcessNode(const ProcessNode&) = delete;
  ProcessNode& operator=(const ProcessNode&) = delete;

  virtual void process(int32_t r, int32_t g, int32_t b, int32_t& outR, int32_t& outG,
                       int32_t& outB) const = 0;
  // Fetches the node's current data from the core; returns the core's code
  // and keeps the previous data on a failure.
  virtual int update(CameraImageCore& core) = 0;

  // count interleaved triples; in and out may be the same array.
  void processTriples(const int32_t* in, int32_t* out, int count) const;

  int32_t nodeId() const { return nodeId_; }
  int32_t maxValue() const { return maxValue_; }

 protected:
  ProcessNode(int32_t nodeId, int32_t maxValue);

  // Rounds half up (adding 0.5 and truncating toward zero) and clamps into
  // 0 .. maximum value. Inline: every node output goes through it.
  int32_t roundClamped(double v) const {
    const double rounded = v + 0.5;
    if (!(rounded > 0.0)) return 0;
    if (rounded >= maxValue_) return maxValue_;
    return static_cast<int32_t>(rounded);
  }

 private:
  int32_t nodeId_;
  int32_t maxValue_;
};

}  // namespace CameraImageCore
