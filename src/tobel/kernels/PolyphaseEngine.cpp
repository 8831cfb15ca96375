/*
 * Runs a polyphase set described by a KernelKind, which supplies the pass shape, the geometry
 * function and the pass arithmetic. runKernel derives the block geometry from the wanted output
 * size, checks the arguments against it, maps the double filters to integer taps and then calls
 * kind.pass twice, with the temporary buffer carrying the result of the first call to the second.
 * Because both passes transpose, the second one restores the orientation. inputSize applies the
 * same geometry function ahead of time, so that a caller can size its buffers before the run.
 */
#include "tobel/kernels/PolyphaseEngine.h"

#include <cmath>
#include <cstdio>

#include "tobel/kernels/VendiIP_FIR.h"

namespace PolyphaseEngine {

// Output 3 * g + k reads its window from sample 4 * g + starts[k]. With 16 taps, output 4 (g = 1,
// k = 1) covers samples 5 to 20.
constexpr PassShape k0403_16{16, 4, 3, {0, 1, 2}, 4096};
constexpr PassShape k0403_24{24, 4, 3, {0, 1, 2}, 4096};
constexpr PassShape k0803_24{24, 8, 3, {0, 2, 5}, 4096};
// All eight phases of a group read the same 24 samples, so the outputs of a group differ through
// their tap rows alone.
constexpr PassShape k0808_24{24, 8, 8, {0, 0, 0, 0, 0, 0, 0, 0}, 4096};

namespace {

constexpr unsigned kTapScale = 16384;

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

// Returns -1 so that a check can print and leave in one statement.
int32_t refuse(const KernelKind& kind, const char* what) {
  std::printf("%s: %s%s", kind.name, what, kind.lineEnd);
  return -1;
}

// The last line counts with its samples alone, so a buffer may end without the padding of that
// line: 100 samples, pitch 256 and 10 lines need 200 + 256 * 9 = 2504 bytes. Zero lines are
// handled first because maxY - 1 would wrap.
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
  // Two bytes per sample; runKernel uses 2 * tempX as the pitch, so this covers tempY complete
  // lines.
  const size_t tempNeed = 2 * g.tempX * g.tempY;
  if (a.dbgLvl > 0)
    std::printf("  TempX/Y = %zd/%zd,  TempNeed = %zd,  TempSize = %zd\n", g.tempX, g.tempY, tempNeed, a.tempSize);
  if (a.tempSize < tempNeed || !a.temp) return refuse(kind, "TempSize to small");
  if (a.outMaxX < g.outMinX) return refuse(kind, "OutMaxX to small");
  if (a.outMaxY < g.outMinY) return refuse(kind, "OutMaxY to small");
  if (a.outPitch < 2 * g.outMinX) return refuse(kind, "OutPitch < OutMinX");
  // The lowest bit of the pitch is dropped here just as transposed() drops it, so the check
  // measures the line spacing that is really written.
  if (a.outSize < planeBytes(a.outMaxX, a.outPitch & ~static_cast<size_t>(1), a.outMaxY))
    return refuse(kind, "OutSize invalid");
  return 0;
}

// The range and sum limits of 16-tap sets, in single precision, before mapping.
bool coefficientsInRange(const KernelKind& kind, const double* h, const double* v) {
  for (int k = 0; k < 3; ++k) {
    float sumH = 0, sumV = 0, absH = 0, absV = 0;
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(h[k * 16 + i]), b = static_cast<float>(v[k * 16 + i]);
      // refuse gives -1, so the comparison with 0 yields false after the line is printed.
      if (a < -2.001f || b < -2.001f) return refuse(kind, "coefficient < -2.001") == 0;
      if (a > 2.001f || b > 2.001f) return refuse(kind, "coefficient >  2.001") == 0;
      sumH += a;
      sumV += b;
      absH += std::fabs(a);
      absV += std::fabs(b);
    }
    if (std::fabs(sumH) > 1.001f || std::fabs(sumV) > 1.001f)
      return refuse(kind, "|sum of coefficient| > 1.001") == 0;
    if (absH > 4.0f || absV > 4.0f) return refuse(kind, "sum of |coefficient| > 4.0") == 0;
  }
  return true;
}

// Row k of a filter starts at k * n, and each row is mapped on its own because one output uses one
// row. False as soon as a row fails to map; runKernel then stops before the first pass.
bool mapPhases(const KernelKind& kind, const double* hKernels, const double* vKernels, PhaseTaps& h, PhaseTaps& v,
               int32_t dbgLvl) {
  const unsigned trace = kind.traceMapping && dbgLvl > 0 ? static_cast<unsigned>(dbgLvl) : 0;
  const int n = kind.shape->taps;
  for (int k = 0; k < kind.shape->outputs; ++k) {
    if (FIRMap16(hKernels + k * n, n, kTapScale, h.t[k], trace) != 0) return false;
    if (FIRMap16(vKernels + k * n, n, kTapScale, v.t[k], trace) != 0) return false;
  }
  return true;
}

}  // namespace

void printTaps(const PassShape& shape, const PhaseTaps& taps) {
  for (int k = 0; k < shape.outputs; ++k) {
    std::printf("  Kernel%ld = [", static_cast<long>(k));
    for (int i = 0; i < shape.taps - 1; ++i) std::printf("%d, ", taps.t[k][i]);
    std::printf("%d]\n", taps.t[k][shape.taps - 1]);
  }
}

// Both sizes grow to whole groups of 8. The last group starts 8 samples before the limit and reads
// 24, hence the 16 extra input samples. For 20 x 30 wanted, the block is 24 x 32, the input needed
// 40 x 48 and the temporary plane 24 lines of down16(71) = 64 samples.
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
  // One temporary line per output column, since the first pass writes transposed.
  g.tempY = limX;
  g.pass1X = limX;
  g.pass1Y = limY + 16;
  g.pass2X = limY;
  g.pass2Y = limX;
  g.outMinX = limX;
  g.outMinY = limY;
  return g;
}

QuerySizes query0808(const Geometry& g) {
  QuerySizes s{};
  s.outMinX = g.outMinX;
  s.outMinY = g.outMinY;
  s.inValidX = g.needInX;
  s.inValidY = g.needInY;
  s.inMinX = roundUp(s.inValidX, 8) + 8;
  s.inMinY = roundUp(s.inValidY, 4);
  // inValidY + 23 equals limY + 39, so this is the same amount checkArguments asks for: 2 * 64 *
  // 24 = 3072 bytes for a wanted 20 x 30.
  s.tempSize = 2 * down16(s.inValidY + 23) * s.outMinX;
  return s;
}

// Every check and the mapping of all taps come before the first pass, so a refused call leaves
// both the temporary buffer and the output untouched.
int32_t runKernel(const KernelKind& kind, const KernelArgs& a) {
  if (a.dbgLvl > 0) printArguments(kind, a);
  const Geometry g = kind.geometry(a.outValidX, a.outValidY);
  if (checkArguments(kind, a, g) != 0) return -1;
  if (kind.coefficientCheck && !coefficientsInRange(kind, a.hKernels, a.vKernels)) return -1;
  PhaseTaps h{}, v{};
  if (!mapPhases(kind, a.hKernels, a.vKernels, h, v, a.dbgLvl)) return -1;
  auto* temp = static_cast<uint16_t*>(a.temp);
  const size_t tempPitch = 2 * g.tempX;
  kind.pass(kind, 0, a.inBuffer, a.inPitch, temp, tempPitch, g.pass1X, g.pass1Y, h, a.dbgLvl);
  // A line of the temporary plane is a column of the image, so filtering along it with the
  // vertical taps is the vertical pass.
  kind.pass(kind, 1, temp, tempPitch, a.outBuffer, a.outPitch, g.pass2X, g.pass2Y, v, a.dbgLvl);
  return 0;
}

// The seven results are stored without a null check, so each pointer must be valid. On an empty
// wanted size they keep their old values.
int32_t inputSize(const KernelKind& kind, size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                  size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX, size_t* inMinY,
                  int32_t dbgLvl) {
  if (dbgLvl > 0) {
    std::printf("%s", kind.queryBanner);
    std::printf("  OutValidX = %zu,  OutValidY = %zu\n", outValidX, outValidY);
  }
  if (outValidX < 1) {
    std::printf("%s: OutValidX < 1%s", kind.query, kind.lineEnd);
    return -1;
  }
  if (outValidY < 1) {
    std::printf("%s: OutValidY < 1%s", kind.query, kind.lineEnd);
    return -1;
  }
  const Geometry g = kind.geometry(outValidX, outValidY);
  const QuerySizes s = kind.querySizes(g);
  *outMinX = s.outMinX;
  *outMinY = s.outMinY;
  *tempSize = s.tempSize;
  *inValidX = s.inValidX;
  *inValidY = s.inValidY;
  *inMinX = s.inMinX;
  *inMinY = s.inMinY;
  if (dbgLvl > 0) {
    std::printf("  Blk8X = %zu,  Blk8Y = %zu\n", g.blk8X, g.blk8Y);
    std::printf("  %s return values:\n", kind.query);
    std::printf("  OutMinX = %zu,  OutMinY = %zu\n", s.outMinX, s.outMinY);
    std::printf("  InValidX = %zu,  InValidY = %zu\n", s.inValidX, s.inValidY);
    std::printf("  InMinX = %zu,  InMinY = %zu\n", s.inMinX, s.inMinY);
    std::printf("  TempSize = %zu\n", s.tempSize);
  }
  return 0;
}

}  // namespace PolyphaseEngine
