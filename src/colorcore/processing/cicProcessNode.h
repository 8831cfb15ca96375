#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

  // count interleaved triples; in and out may be the same array. The nodes
  // a picture spends its time in map a whole run without a call per pixel.
  virtual void processTriples(const int32_t* in, int32_t* out, int count) const;

  int32_t nodeId() const { return nodeId_; }
  int32_t maxValue() const { return maxValue_; }

 protected:
  ProcessNode(int32_t nodeId, int32_t maxValue);

  // The triples through node's own process, named statically so that the
  // compiler can inline it into the loop.
  template <class Node>
  static void processEach(const Node& node, const int32_t* in, int32_t* out, int count) {
    for (int i = 0; i < count; ++i, in += 3, out += 3) node.Node::process(in[0], in[1], in[2], out[0], out[1], out[2]);
  }

  // Rounds half up (adding 0.5 and truncating toward zero) and clamps into
  // 0 .. maximum value. Inline: every node output goes through it.
  int32_t roundClamped(double v) const { return roundClamped(v, maxValue_); }
  // The same into 0 .. maximum, for loops that keep the maximum at hand.
  // Without branches where the processor allows: pictures clip often and
  // unpredictably. A NaN goes to 0 either way.
  static int32_t roundClamped(double v, int32_t maximum) {
#if defined(__SSE2__)
    // maxsd gives its second operand when the first is a NaN.
    const __m128d low = _mm_max_sd(_mm_set_sd(v + 0.5), _mm_setzero_pd());
    return _mm_cvttsd_si32(_mm_min_sd(low, _mm_set_sd(maximum)));
#else
    const double rounded = v + 0.5;
    if (!(rounded > 0.0)) return 0;
    if (rounded >= maximum) return maximum;
    return static_cast<int32_t>(rounded);
#endif
  }

 private:
  int32_t nodeId_;
  int32_t maxValue_;
};

}  // namespace CameraImageCore
