#pragma once

// The frame shared by the polyphase sets: block geometry, argument checks,
// tap mapping, the two passes and the size queries. Each set supplies its
// geometry and its pass arithmetic.

#include <cstddef>
#include <cstdint>

namespace PolyphaseEngine {

constexpr int kMaxPhases = 8;
constexpr int kMaxTaps = 24;

inline size_t ceilDiv(size_t a, size_t b) { return (a + b - 1) / b; }
inline size_t roundUp(size_t v, size_t m) { return ceilDiv(v, m) * m; }
inline size_t down16(size_t v) { return v & ~static_cast<size_t>(15); }

// How one pass turns groups of source samples into outputs.
struct PassShape {
  int taps;
  int group;               // source samples per group
  int outputs;             // outputs per group (= phases)
  int starts[kMaxPhases];  // window start of each phase within the group
  int64_t rounding;        // of the portable arithmetic
};

extern const PassShape k0403_16, k0403_24, k0803_24, k0808_24;

struct PhaseTaps {
  int16_t t[kMaxPhases][kMaxTaps];
};

// The block geometry of one kernel for a wanted output size.
struct Geometry {
  size_t blk8X, blk8Y;      // (for 8:8: the rounded-up sizes / 8)
  size_t needInX, needInY;  // InValidX and InValidY at least
  size_t needMaxY;
  size_t tempX, tempY;
  size_t pass1X, pass1Y, pass2X, pass2Y;
  size_t outMinX, outMinY;  // the block the second pass writes
};

// What a size query reports.
struct QuerySizes {
  size_t outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY;
};

struct KernelKind;

// One pass (0: horizontal, 1: vertical): source lines filtered along,
// results written transposed.
using PassFunction = void (*)(const KernelKind& kind, int pass, const uint16_t* src, size_t srcPitch, uint16_t* dst,
                              size_t dstPitch, size_t limitX, size_t limitY, const PhaseTaps& taps, int32_t dbgLvl);

struct KernelKind {
  const char* name;         // "Downsample0403_24", the prefix of its lines
  const char* lineEnd;      // ending its refusal lines
  const char* query;        // the size query's name in its refusals
  const char* queryBanner;  // the size query's trace banner
  const char* passBanner;
  const PassShape* shape;
  Geometry (*geometry)(size_t outValidX, size_t outValidY);
  QuerySizes (*querySizes)(const Geometry& g);
  PassFunction pass;
  bool traceMapping;        // FIRMap16 traces at the kernel's debug level
  bool coefficientCheck;    // single-precision range and sum check of 16-tap sets
};

struct KernelArgs {
  const uint16_t* inBuffer;
  size_t inSize, inPitch, inValidX, inValidY, inMaxX, inMaxY;
  uint16_t* outBuffer;
  size_t outSize, outPitch, outMaxX, outMaxY, outValidX, outValidY;
  void* temp;
  size_t tempSize;
  const double* hKernels;
  const double* vKernels;
  unsigned char altiCode;
  int32_t dbgLvl;
};

int32_t runKernel(const KernelKind& kind, const KernelArgs& args);
int32_t inputSize(const KernelKind& kind, size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                  size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX, size_t* inMinY,
                  int32_t dbgLvl);

// Calls visit(outputIndex, sourceLine, window, phase) for every output of a
// pass until visit returns false.
template <class Visit>
void forEachWindow(const PassShape& shape, const uint16_t* src, size_t srcPitch, size_t limitX, size_t limitY,
                   Visit&& visit) {
  const size_t groups = limitX / static_cast<size_t>(shape.group);
  for (size_t y = 0; y < limitY; ++y) {
    const uint16_t* line =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(src) + srcPitch * y);
    for (size_t g = 0; g < groups; ++g)
      for (int k = 0; k < shape.outputs; ++k)
        if (!visit(g * static_cast<size_t>(shape.outputs) + static_cast<size_t>(k), y,
                   line + g * static_cast<size_t>(shape.group) + static_cast<size_t>(shape.starts[k]), k))
          return;
  }
}

// The destination sample of output o for source line y of a transposing pass.
inline uint16_t* transposed(uint16_t* dst, size_t dstPitch, size_t o, size_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(dst) + o * (dstPitch & ~static_cast<size_t>(1))) + y;
}

void printTaps(const PassShape& shape, const PhaseTaps& taps);

// The 8:8 geometry and size query, the same in every set.
Geometry geometry0808_24(size_t outValidX, size_t outValidY);
QuerySizes query0808(const Geometry& g);

}  // namespace PolyphaseEngine

// The entry points' arguments passed on to the frame.
#define LUMORA_KERNEL_ARGUMENTS                                                                                   \
  PolyphaseEngine::KernelArgs {                                                                                                   \
    inBuffer, inSize, inPitch, inValidX, inValidY, inMaxX, inMaxY, outBuffer, outSize, outPitch, outMaxX, outMaxY, \
        outValidX, outValidY, temp, tempSize, hKernels, vKernels, altiCode, dbgLvl                                 \
  }

#define LUMORA_INPUT_SIZE_ARGUMENTS outValidX, outValidY, outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY, dbgLvl
