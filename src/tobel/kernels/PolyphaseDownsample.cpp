// Portable polyphase kernels in the shape of 128-bit vector code: 16-bit
// taps, halved samples and 32-bit sums, blocks of 8 input samples.

#include "tobel/kernels/PolyphaseDownsample.h"

#include <cstdio>
#include <cstdlib>

#include "tobel/kernels/VendiIP_FIR.h"

namespace {

constexpr unsigned kTapScale = 16384;
constexpr int kMaxPhases = 8;
constexpr int kMaxTaps = 24;
constexpr int64_t kSumLimit = 0x1FFFC000;

size_t ceilDiv(size_t a, size_t b) { return (a + b - 1) / b; }
size_t roundUp(size_t v, size_t m) { return ceilDiv(v, m) * m; }
size_t down16(size_t v) { return v & ~static_cast<size_t>(15); }

// How one pass turns groups of source samples into outputs.
struct PassShape {
  int taps;
  int group;            // source samples per group
  int outputs;          // outputs per group (= phases)
  int starts[kMaxPhases];  // window start of each phase within the group
  int64_t rounding;
};

constexpr PassShape k0403_16{16, 4, 3, {0, 1, 2}, 4096};
constexpr PassShape k0403_24{24, 4, 3, {0, 1, 2}, 8192};
constexpr PassShape k0803_24{24, 8, 3, {0, 2, 5}, 4096};
constexpr PassShape k0808_24{24, 8, 8, {0, 0, 0, 0, 0, 0, 0, 0}, 4096};

struct PhaseTaps {
  int16_t t[kMaxPhases][kMaxTaps];
};

uint16_t filtered(const uint16_t* window, const int16_t* taps, int n, int64_t rounding) {
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += static_cast<int64_t>(taps[i]) * (window[i] >> 1);
  if (sum < 0) return 0;
  if (sum > kSumLimit) return 65535;
  return static_cast<uint16_t>((sum + rounding) >> 13);
}

const uint16_t* sourceLine(const uint16_t* src, size_t pitch, size_t y) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(src) + pitch * y);
}

// Calls visit(outputIndex, sourceLine, value) for every output of a pass.
template <class Visit>
void forEachOutput(const PassShape& shape, const uint16_t* src, size_t srcPitch, size_t limitX, size_t limitY,
                   const PhaseTaps& taps, int64_t rounding, Visit&& visit) {
  const size_t groups = limitX / static_cast<size_t>(shape.group);
  for (size_t y = 0; y < limitY; ++y) {
    const uint16_t* line = sourceLine(src, srcPitch, y);
    for (size_t g = 0; g < groups; ++g)
      for (int k = 0; k < shape.outputs; ++k) {
        const uint16_t* window = line + g * static_cast<size_t>(shape.group) + static_cast<size_t>(shape.starts[k]);
        if (!visit(g * static_cast<size_t>(shape.outputs) + static_cast<size_t>(k), y,
                   filtered(window, taps.t[k], shape.taps, rounding)))
          return;
      }
  }
}

void printTaps(const PassShape& shape, const PhaseTaps& taps) {
  for (int k = 0; k < shape.outputs; ++k) {
    std::printf("  Kernel%ld = [", static_cast<long>(k));
    for (int i = 0; i < shape.taps - 1; ++i) std::printf("%d, ", taps.t[k][i]);
    std::printf("%d]\n", taps.t[k][shape.taps - 1]);
  }
}

// One pass: source lines filtered along, results written transposed.
void runPass(const char* banner, const PassShape& shape, const uint16_t* src, size_t srcPitch, uint16_t* dst,
             size_t dstPitch, size_t limitX, size_t limitY, const PhaseTaps& taps, int32_t dbgLvl) {
  if (dbgLvl > 0) {
    std::printf("%s", banner);
    std::printf("  Src = %p,  SrcPitch = %zu,  Dst = %p,  DstPitch = %zu,  LimitX = %zu,  LimitY = %zu\n",
                static_cast<const void*>(src), srcPitch, static_cast<void*>(dst), dstPitch, limitX, limitY);
    if (shape.outputs == 3) printTaps(shape, taps);
  }
  const size_t step = dstPitch & ~static_cast<size_t>(1);
  char* out = reinterpret_cast<char*>(dst);
  forEachOutput(shape, src, srcPitch, limitX, limitY, taps, shape.rounding, [&](size_t o, size_t y, uint16_t v) {
    reinterpret_cast<uint16_t*>(out + o * step)[y] = v;
    return true;
  });
}

// The block geometry of one kernel for a wanted output size.
struct Geometry {
  size_t blk8X, blk8Y;      // (for 8:8: the rounded-up sizes / 8)
  size_t needInX, needInY;  // InValidX and InValidY at least
  size_t needMaxY;
  size_t tempX, tempY;
  size_t pass1X, pass1Y, pass2X, pass2Y;
  size_t outMinX, outMinY;
};

struct KernelKind {
  const char* name;     // "Downsample0403_24"
  const char* query;    // the size query's name
  const char* banner1;  // pass banners
  const PassShape* shape;
  int taps;
  Geometry (*geometry)(size_t outValidX, size_t outValidY);
  bool traceMapping;
};

Geometry geometry0403(size_t outX, size_t outY, size_t extra, size_t maxYExtra, size_t tempExtra, bool tempY4) {
  Geometry g{};
  g.blk8X = ceilDiv(outX, 6);
  g.blk8Y = ceilDiv(outY, 6);
  g.needInX = 8 * g.blk8X + extra;
  g.needInY = 8 * g.blk8Y + extra;
  g.needMaxY = 8 * g.blk8Y + maxYExtra;
  g.tempX = down16(8 * g.blk8Y + tempExtra);
  g.tempY = tempY4 ? roundUp(6 * g.blk8X, 4) : 6 * g.blk8X;
  g.pass1X = 8 * g.blk8X;
  g.pass1Y = 8 * g.blk8Y + extra;
  g.pass2X = 8 * g.blk8Y;
  g.pass2Y = 6 * g.blk8X;
  g.outMinX = 6 * g.blk8X;
  g.outMinY = 6 * g.blk8Y;
  return g;
}

Geometry geometry0403_16(size_t x, size_t y) { return geometry0403(x, y, 14, 16, 37, true); }
Geometry geometry0403_24(size_t x, size_t y) { return geometry0403(x, y, 22, 24, 45, false); }

Geometry geometry0803_24(size_t outX, size_t outY) {
  Geometry g{};
  g.blk8X = ceilDiv(outX, 3);
  g.blk8Y = ceilDiv(outY, 3);
  g.needInX = 8 * g.blk8X + 22;
  g.needInY = 8 * g.blk8Y + 22;
  g.needMaxY = 8 * g.blk8Y + 22;
  g.tempX = down16(8 * g.blk8Y + 45);
  g.tempY = roundUp(3 * g.blk8X, 2);
  g.pass1X = 8 * g.blk8X;
  g.pass1Y = 8 * g.blk8Y + 22;
  g.pass2X = 8 * g.blk8Y;
  g.pass2Y = 3 * g.blk8X;
  g.outMinX = 3 * g.blk8X;
  g.outMinY = 3 * g.blk8Y;
  return g;
}

Geometry geometry0808_24(size_t outX, size_t outY) {
  Geometry g{};
  const size_t limX = roundUp(outX, 8), limY = roundUp(outY, 8);
  g.blk8X = limX / 8;
  g.blk8Y = limY / 8;
  g.needInX = limX + 16;
  g.needInY = limY + 16;
  g.needMaxY = limY + 16;
  // A temporary line holds the LimY + 16 samples the first pass writes
  // (rounding LimY + 23 down to 16 leaves only LimY + 8 for odd LimY / 8).
  g.tempX = down16(limY + 39);
  g.tempY = limX;
  g.pass1X = limX;
  g.pass1Y = limY + 16;
  g.pass2X = limY;
  g.pass2Y = limX;
  g.outMinX = limX;
  g.outMinY = limY;
  return g;
}

const KernelKind kKinds[] = {
    {"Downsample0403", "LibAltivec_GetInputSize0403_16", "\nDwnSmplS:\n", &k0403_16, 16, geometry0403_16, true},
    {"Downsample0403_24", "GetInputSize0403_24", "\nDwnSmplS4324:\n", &k0403_24, 24, geometry0403_24, false},
    {"Downsample0803_24", "GetInputSize0803_24", "\nDwnSmplS8324:\n", &k0803_24, 24, geometry0803_24, false},
    {"Filter0808_24", "GetInputSize0808_24", "\nFlt8824:\n", &k0808_24, 24, geometry0808_24, false},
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

void printArguments(const KernelKind& kind, const KernelArgs& a) {
  std::printf("\n%s:\n", kind.name);
  std::printf("   InBuffer = %p,     InSize = %zd,   InPitch = %zd\n", static_cast<const void*>(a.inBuffer),
              a.inSize, a.inPitch);
  std::printf("   InValidX = %zd,   InValidY = %zd,    InMaxX = %zd,  InMaxY = %zd\n", a.inValidX, a.inValidY,
              a.inMaxX, a.inMaxY);
  std::printf("  OutBuffer = %p,    OutSize = %zd,  OutPitch = %zd\n", static_cast<void*>(a.outBuffer), a.outSize,
              a.outPitch);
  std::printf("  OutValidX = %zd,  OutValidY = %zd,   OutMaxX = %zd,  OutMaxY = %zd\n", a.outValidX, a.outValidY,
              a.outMaxX, a.outMaxY);
  std::printf("      *Temp = %p,   TempSize = %zd,  AltiCode = %d\n", a.temp, a.tempSize, a.altiCode);
}

int32_t refuse(const KernelKind& kind, const char* what) {
  std::printf("%s: %s\n", kind.name, what);
  return -1;
}

size_t planeBytes(size_t maxX, size_t pitch, size_t maxY) { return maxY == 0 ? 0 : 2 * maxX + pitch * (maxY - 1); }

// The argument checks; the first failure prints its line. Sizes count bytes,
// and the output must hold the whole block the kernel writes.
int32_t checkArguments(const KernelKind& kind, const KernelArgs& a, const Geometry& g) {
  if (reinterpret_cast<uintptr_t>(a.inBuffer) % 16 != 0) return refuse(kind, "InBuffer not aligned");
  if (a.inPitch % 16 != 0) return refuse(kind, "InPitch not aligned");
  if (a.inValidX > a.inMaxX) return refuse(kind, "InValidX > InMaxX");
  if (a.inValidY > a.inMaxY) return refuse(kind, "InValidY > InMaxY");
  if (a.inPitch < 2 * a.inValidX) return refuse(kind, "InPitch < InValidX");
  if (a.inSize < planeBytes(a.inMaxX, a.inPitch, a.inMaxY)) return refuse(kind, "InSize invalid");
  if (a.dbgLvl > 0) std::printf("  Blk8X/Y = %zd/%zd\n", g.blk8X, g.blk8Y);
  if (a.inValidX < g.needInX) return refuse(kind, "InValidX to small");
  if (a.inValidY < g.needInY) return refuse(kind, "InValidY to small");
  if (a.inMaxY < g.needMaxY) return refuse(kind, "InMaxY to small");
  const size_t tempNeed = 2 * g.tempX * g.tempY;
  if (a.dbgLvl > 0)
    std::printf("  TempX/Y = %zd/%zd,  TempNeed = %zd,  TempSize = %zd\n", g.tempX, g.tempY, tempNeed, a.tempSize);
  if (a.tempSize < tempNeed || !a.temp) return refuse(kind, "TempSize to small");
  if (a.outMaxX < g.outMinX) return refuse(kind, "OutMaxX to small");
  if (a.outMaxY < g.outMinY) return refuse(kind, "OutMaxY to small");
  if (a.outPitch < 2 * g.outMinX) return refuse(kind, "OutPitch < OutMinX");
  if (a.outSize < planeBytes(a.outMaxX, a.outPitch & ~static_cast<size_t>(1), a.outMaxY))
    return refuse(kind, "OutSize invalid");
  return 0;
}

bool mapPhases(const KernelKind& kind, const double* hKernels, const double* vKernels, PhaseTaps& h, PhaseTaps& v,
               int32_t dbgLvl) {
  const unsigned trace = kind.traceMapping && dbgLvl > 0 ? static_cast<unsigned>(dbgLvl) : 0;
  for (int k = 0; k < kind.shape->outputs; ++k) {
    if (FIRMap16(hKernels + k * kind.taps, kind.taps, kTapScale, h.t[k], trace) != 0) return false;
    if (FIRMap16(vKernels + k * kind.taps, kind.taps, kTapScale, v.t[k], trace) != 0) return false;
  }
  return true;
}

int32_t runKernel(const KernelKind& kind, const KernelArgs& a) {
  if (a.dbgLvl > 0) printArguments(kind, a);
  const Geometry g = kind.geometry(a.outValidX, a.outValidY);
  if (checkArguments(kind, a, g) != 0) return -1;
  PhaseTaps h{}, v{};
  if (!mapPhases(kind, a.hKernels, a.vKernels, h, v, a.dbgLvl)) return -1;
  auto* temp = static_cast<uint16_t*>(a.temp);
  const size_t tempPitch = 2 * g.tempX;
  runPass(kind.banner1, *kind.shape, a.inBuffer, a.inPitch, temp, tempPitch, g.pass1X, g.pass1Y, h, a.dbgLvl);
  runPass(kind.banner1, *kind.shape, temp, tempPitch, a.outBuffer, a.outPitch, g.pass2X, g.pass2Y, v, a.dbgLvl);
  return 0;
}

int32_t inputSize(const KernelKind& kind, const char* banner, size_t outValidX, size_t outValidY, size_t* outMinX,
                  size_t* outMinY, size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                  size_t* inMinY, int32_t dbgLvl) {
  if (dbgLvl > 0) {
    std::printf("%s", banner);
    std::printf("  OutValidX = %zu,  OutValidY = %zu\n", outValidX, outValidY);
  }
  if (outValidX < 1) {
    std::printf("%s: OutValidX < 1\n", kind.query);
    return -1;
  }
  if (outValidY < 1) {
    std::printf("%s: OutValidY < 1\n", kind.query);
    return -1;
  }
  const Geometry g = kind.geometry(outValidX, outValidY);
  const bool eightEight = kind.shape->outputs == 8;
  const bool eightThree = kind.shape == &k0803_24;
  *outMinX = eightThree ? roundUp(g.outMinX, 2) : g.outMinX;
  *outMinY = g.outMinY;
  *inValidX = g.needInX;
  *inValidY = g.needInY;
  *inMinX = eightEight ? roundUp(*inValidX, 8) + 8 : down16(*inValidX + 23);
  *inMinY = roundUp(*inValidY, 4);
  *tempSize = eightEight || eightThree ? 2 * down16(*inValidY + 23) * *outMinX : 2 * g.tempX * g.tempY;
  if (dbgLvl > 0) {
    std::printf("  Blk8X = %zu,  Blk8Y = %zu\n", g.blk8X, g.blk8Y);
    if (kind.shape == &k0403_16)
      std::printf("  GetInputSize return values:\n");
    else
      std::printf("  %s return values:\n", kind.query);
    std::printf("  OutMinX = %zu,  OutMinY = %zu\n", *outMinX, *outMinY);
    std::printf("  InValidX = %zu,  InValidY = %zu\n", *inValidX, *inValidY);
    std::printf("  InMinX = %zu,  InMinY = %zu\n", *inMinX, *inMinY);
    std::printf("  TempSize = %zu\n", *tempSize);
  }
  return 0;
}

size_t checkPass(const char* format, const PassShape& shape, const uint16_t* src, size_t srcPitch,
                 const uint16_t* dst, size_t dstPitch, size_t limitX, size_t limitY, const int16_t* taps,
                 size_t maxDiffs, int32_t dbgLvl) {
  PhaseTaps phases{};
  for (int k = 0; k < shape.outputs; ++k)
    for (int i = 0; i < shape.taps; ++i) phases.t[k][i] = taps[k * shape.taps + i];
  if (dbgLvl > 0) printTaps(shape, phases);
  const size_t step = dstPitch & ~static_cast<size_t>(1);
  size_t diffs = 0;
  forEachOutput(shape, src, srcPitch, limitX, limitY, phases, 8192, [&](size_t o, size_t y, uint16_t w) {
    const uint16_t* op = reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(dst) + o * step) + y;
    const long diff = static_cast<long>(w) - static_cast<long>(*op);
    if (std::labs(diff) > 2) {
      std::printf(format, o, y, static_cast<const void*>(op), *op, w, static_cast<unsigned long>(diff), diff);
      ++diffs;
    }
    return diffs <= maxDiffs;
  });
  return diffs;
}

}  // namespace

#define LUMORA_KERNEL_ARGUMENTS                                                                                   \
  KernelArgs {                                                                                                   \
    inBuffer, inSize, inPitch, inValidX, inValidY, inMaxX, inMaxY, outBuffer, outSize, outPitch, outMaxX, outMaxY, \
        outValidX, outValidY, temp, tempSize, hKernels, vKernels, altiCode, dbgLvl                                 \
  }

int32_t Downsample0403(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[0], LUMORA_KERNEL_ARGUMENTS); }
int32_t Downsample0403_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[1], LUMORA_KERNEL_ARGUMENTS); }
int32_t Downsample0803_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[2], LUMORA_KERNEL_ARGUMENTS); }
int32_t Filter0808_24(LUMORA_DOWNSAMPLE_ARGS) { return runKernel(kKinds[3], LUMORA_KERNEL_ARGUMENTS); }

#define LUMORA_INPUT_SIZE_ARGUMENTS outValidX, outValidY, outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY, dbgLvl

int32_t LibAltivec_GetInputSize0403_16(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[0], "\nLibAltivecGetInputSize0403_16:\n", LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t GetInputSize0403_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[1], "\nGetInputSize0403_24:\n", LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t GetInputSize0803_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[2], "\nGetInputSize0803_24:\n", LUMORA_INPUT_SIZE_ARGUMENTS);
}
int32_t GetInputSize0808_24(LUMORA_INPUT_SIZE_ARGS) {
  return inputSize(kKinds[3], "\nGetInputSize0808_24:\n", LUMORA_INPUT_SIZE_ARGUMENTS);
}

size_t DwnSmpl4324Chk(const uint16_t* src, size_t srcPitch, const uint16_t* dst, size_t dstPitch, size_t limitX,
                      size_t limitY, const int16_t* taps, int32_t dbgLvl) {
  if (dbgLvl > 0) std::printf("\nDwnSmpl4324Chk:\n");
  return checkPass("      DIFF: x=%zd, y=%zd, op=%p, *op=%4.4x, w=%4.4x, Diff=$%4.4lx=%ld\n", k0403_24, src, srcPitch,
                   dst, dstPitch, limitX, limitY, taps, 1000, dbgLvl);
}

size_t DwnSmpl8324Chk(const uint16_t* src, size_t srcPitch, const uint16_t* dst, size_t dstPitch, size_t limitX,
                      size_t limitY, const int16_t* taps, int32_t dbgLvl) {
  if (dbgLvl > 0) std::printf("\nDwnSmplS8324:\n");
  return checkPass("      DIFF: x=%zu, y=%zu, op=%p, *op=%4.4x, w=%4.4x, Diff=$%4.4lx=%ld\n", k0803_24, src, srcPitch,
                   dst, dstPitch, limitX, limitY, taps, static_cast<size_t>(-1), dbgLvl);
}
