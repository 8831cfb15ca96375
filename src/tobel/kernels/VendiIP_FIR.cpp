// Fixed-point mapping and design of FIR kernels.

#include "tobel/kernels/VendiIP_FIR.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "base/ErrorValue.h"

namespace {

// The range is symmetric: clamp16 stops at -32767, so -32768 does not occur in a mapped kernel.
constexpr int kLimit16 = 32767;
// Also the size of the stack buffer in VendiIP_FIRMap16.
constexpr unsigned kMaxMapTaps = 100;
constexpr long kIterationLimit = 1000;

int clamp16(long long value) {
  if (value > kLimit16) return kLimit16;
  if (value < -kLimit16) return -kLimit16;
  return static_cast<int>(value);
}

long integerSum(const int out[], int n) {
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += out[i];
  return sum;
}

// Prints the sum line and reports whether it hit the scale.
bool sumMatches(long sum, unsigned scale, unsigned debugLevel) {
  const bool equal = sum == static_cast<long>(scale);
  if (debugLevel >= 1) {
    std::printf("  ISum = %ld,  IScale = %ld", sum, static_cast<long>(scale));
    // On a mismatch the line is left open; the caller completes it with its "need correction"
    // text.
    if (equal) std::printf(",  is equal --> return(ok);\n\n");
  }
  return equal;
}

// Adds the missing amount to the coefficient at position.
void correctAt(int out[], int position, long missing, unsigned debugLevel) {
  const int before = out[position];
  // Clamping may absorb only part of the amount: 32700 plus 100 missing stops at 32767 and leaves
  // 33 over. The caller therefore has to add up the kernel again.
  out[position] = clamp16(static_cast<long long>(before) + missing);
  if (debugLevel >= 1) std::printf("  OutKernel[%ld] = %ld --> %ld", static_cast<long>(position),
                                   static_cast<long>(before), static_cast<long>(out[position]));
}

// Finds the second place to correct. The first of equal magnitudes wins, and position 0 is
// returned when no other coefficient differs from zero.
int largestOtherThan(const int out[], int n, int excluded) {
  int position = 0;
  int largest = -1;
  for (int k = 0; k < n; ++k) {
    if (k != excluded && std::abs(out[k]) > largest) {
      largest = std::abs(out[k]);
      position = k;
    }
  }
  return largest > 0 ? position : 0;
}

void printRow(const char* label, const std::vector<double>& values, const char* format) {
  std::printf("%s", label);
  for (double v : values) std::printf(format, v);
  std::printf("\n");
}

// The design's working state: the cosine basis and the half kernel.
class HalfKernelDesign {
 public:
  // An even, mirrored kernel has its centre between two taps, so the pair k lies k + 0.5 samples
  // away from it and contributes a cosine. For k = 0 and frequency 0.25 the entry is cos(pi / 4),
  // about 0.707.
  HalfKernelDesign(const std::vector<double>& freq, size_t half) : freq(freq), basis(half) {
    for (size_t k = 0; k < half; ++k) {
      basis[k].resize(freq.size());
      for (size_t i = 0; i < freq.size(); ++i)
        basis[k][i] = std::cos(2.0 * std::numbers::pi * freq[i] * (static_cast<double>(k) + 0.5));
    }
  }

  // The factor 2 counts the mirrored tap of each pair. The result keeps its sign, unlike the
  // magnitude from VendiIP_FIRResponse.
  std::vector<double> response(const std::vector<double>& h) const {
    std::vector<double> r(freq.size(), 0.0);
    for (size_t i = 0; i < freq.size(); ++i) {
      double sum = 0.0;
      for (size_t k = 0; k < h.size(); ++k) sum += h[k] * basis[k][i];
      r[i] = 2.0 * sum;
    }
    return r;
  }

  // Projects the difference response onto the cosine of each tap pair, which shows how far that
  // pair can reduce it. With weighting the difference enters squared, so large deviations
  // dominate.
  std::vector<double> differenceKernel(const std::vector<double>& dr, bool weighted) const {
    std::vector<double> dk(basis.size(), 0.0);
    for (size_t k = 0; k < basis.size(); ++k)
      for (size_t i = 0; i < dr.size(); ++i) dk[k] += (weighted ? dr[i] : 1.0) * dr[i] * basis[k][i];
    return dk;
  }

 private:
  // Only a reference is kept, so the caller's frequency vector must outlive the design and keep
  // its size.
  const std::vector<double>& freq;
  std::vector<std::vector<double>> basis;
};

// Positive where the response is still too low; both vectors need the same length.
std::vector<double> difference(const std::vector<double>& resp, const std::vector<double>& r) {
  std::vector<double> dr(resp.size());
  for (size_t i = 0; i < resp.size(); ++i) dr[i] = resp[i] - r[i];
  return dr;
}

// An empty vector would divide by zero; VendiIP_FIRDesign rejects an empty frequency list
// beforehand.
double rms(const std::vector<double>& dr) {
  double sum = 0.0;
  for (double d : dr) sum += d * d;
  return std::sqrt(sum / static_cast<double>(dr.size()));
}

void printResponse(const char* title, const std::vector<double>& freq, const char* label,
                   const std::vector<double>& values) {
  std::printf("%s", title);
  printRow("Freq: ", freq, "  %+9.6f");
  printRow(label, values, "  %+9.6f");
}

// One correction step: moves h towards the required response. Returns the
// new difference response.
std::vector<double> correct(const HalfKernelDesign& design, std::vector<double>& h, const std::vector<double>& dr,
                            const std::vector<double>& resp, long it, unsigned debugLevel) {
  std::vector<double> dk = design.differenceKernel(dr, it > 0);
  if (debugLevel >= 3) printRow("difference kernel\nDK:   ", dk, "  %8.8f");
  double kernelSum = 0.0;
  for (double v : dk) kernelSum += v;
  if (debugLevel >= 3) std::printf("\nKernelsum = %f\n", kernelSum);
  // With the mean removed the correction adds up to zero, so the sum of h, and with it the
  // response at frequency 0, stays at the starting amplitude apart from rounding.
  for (double& v : dk) v -= kernelSum / static_cast<double>(dk.size());
  if (debugLevel >= 3) printRow("constant component removed\nDK:   ", dk, "  %8.8f");

  // The response is linear in the kernel, so one factor found from s can scale dk directly.
  const std::vector<double> s = design.response(dk);
  double aim = 0.0, made = 0.0, an = 0.0, aa = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    aim += dr[i];
    made += s[i];
    an += dr[i] * s[i];
    aa += dr[i] * dr[i];
  }
  // The first step is scaled so that its summed response equals the summed difference. A zero
  // divisor gives a factor that is not finite; the caller notices this in the RMS value and
  // restores the previous kernel.
  const double factor = it == 0 ? aim / made : an / aa;
  if (debugLevel >= 2) {
    if (it == 0)
      std::printf("Amplitude Aim=%+1.15e, New=%+1.15e, Factor=%+1.15e ", aim, made, factor);
    else
      std::printf("Amplitude AN=%+1.15e, AA=%+1.15e, Factor=%+1.15e ", an, aa, factor);
  }
  for (double& v : dk) v *= factor;
  if (debugLevel >= 3) printRow("scaled\nDK:   ", dk, "  %8.8f");
  for (size_t k = 0; k < h.size(); ++k) h[k] += dk[k];
  if (debugLevel >= 3) printRow("new kernel\nKern: ", h, "  %8.8f");

  // Computed afresh from h instead of adding the scaled s, so rounding errors do not build up over
  // the iterations.
  const std::vector<double> r = design.response(h);
  std::vector<double> next = difference(resp, r);
  if (debugLevel >= 3) {
    printResponse("new response\n", resp, "R:    ", r);
    printResponse("differential response\n", resp, "DR:   ", next);
  }
  return next;
}

}  // namespace

// Scales and rounds each tap, then repairs the integer sum in at most two places, the largest
// coefficient first. The array out is filled along the way, so after an error it may hold part of
// a kernel or one with the wrong sum.
ErrorValue VendiIP_FIRMap(const double kernel[], int kernelSize, unsigned scale, int out[], unsigned debugLevel) {
  if (debugLevel >= 1)
    std::printf("VendiIP_FIRMap: KernelSize = %lu,  Scale = %lu\n", static_cast<unsigned long>(kernelSize),
                static_cast<unsigned long>(scale));
  if (kernelSize < 1) return ErrorValue(DataErr, "sum of coefficients=%5.3f < %5.3f\n", 0.0, 0.95);
  double kSum = 0.0, aSum = 0.0;
  for (int i = 0; i < kernelSize; ++i) {
    const double c = kernel[i];
    if (c < -2.0) return ErrorValue(DataErr, "coefficient [%ld] = %f < %5.3f\n", static_cast<long>(i), c, -2.0);
    if (c > 2.0) return ErrorValue(DataErr, "coefficient [%ld] = %f > %5.3f\n", static_cast<long>(i), c, 2.0);
    kSum += c;
    aSum += std::fabs(c);
  }
  // These limits also protect the division by kSum below, which then lies within 0.95..1.05.
  if (kSum > 1.05) return ErrorValue(DataErr, "sum of coefficients=%5.3f > %5.3f\n", kSum, 1.05);
  if (kSum < 0.95) return ErrorValue(DataErr, "sum of coefficients=%5.3f < %5.3f\n", kSum, 0.95);
  if (aSum > 4.0) return ErrorValue(DataErr, "sum of |coefficient|=%5.3f > %5.3f\n", aSum, 4.0);
  if (debugLevel >= 1) std::printf("  KSum = %0.6f,  ASum = %0.6f\n", kSum, aSum);

  int32_t sum = 0;
  int largest = -1;
  int maxPos = 0;
  for (int j = 0; j < kernelSize; ++j) {
    const double d = kernel[j] / kSum * scale;
    // The threshold is 1.0: values from 0.5 up to 1.0 map to 0 like small negatives.
    const long long e = d >= 1.0 ? static_cast<long long>(d + 0.5) : static_cast<long long>(d - 0.5);
    const int v = clamp16(e);
    // An excess of up to 100 over the 16-bit limit is accepted in clamped form and left to the sum
    // correction; anything larger is an error.
    if (std::llabs(e - v) > 100)
      return ErrorValue(InternErr, "Overflow at Kernel[%ld]=%5.3f, scaled to %ld, limit is %ld",
                        static_cast<long>(j), kernel[j], static_cast<long>(e), static_cast<long>(v));
    out[j] = v;
    sum += v;
    // The strict comparison keeps the first of equal magnitudes as maxPos.
    if (std::abs(v) > largest) {
      largest = std::abs(v);
      maxPos = j;
    }
    if (debugLevel >= 2)
      std::printf("    InKernel[%ld] = %5.3f --> %6.1f --> %5ld --> %5ld,  Max=%5ld,  MaxPos=%2ld\n",
                  static_cast<long>(j), kernel[j], d, static_cast<long>(e), static_cast<long>(v),
                  static_cast<long>(largest), static_cast<long>(maxPos));
  }
  if (sumMatches(sum, scale, debugLevel)) return ErrorValue();

  if (debugLevel >= 1) std::printf(",  need correction\n");
  // The largest coefficient takes the rounding error because it changes least in proportion. Three
  // taps of 1/3 at scale 16384 become 5461 each, adding up to 16383; the first is raised to 5462
  // and the sum fits.
  correctAt(out, maxPos, static_cast<long>(scale) - sum, debugLevel);
  if (debugLevel >= 1) std::printf("\n");
  long isum = integerSum(out, kernelSize);
  if (sumMatches(isum, scale, debugLevel)) return ErrorValue();

  if (debugLevel >= 1) std::printf(",  need still correction\n");
  // Needed when the largest coefficient is already at the limit. The kernel {2.0, -1.0} at scale
  // 16384 maps to 32767 and -16384, adding up to 16383; the first cannot rise, so the second
  // becomes -16383 and the sum is 16384.
  correctAt(out, largestOtherThan(out, kernelSize, maxPos), static_cast<long>(scale) - isum, debugLevel);
  isum = integerSum(out, kernelSize);
  if (sumMatches(isum, scale, debugLevel)) return ErrorValue();
  if (debugLevel >= 1) std::printf(",  need still correction\n");
  return ErrorValue(DataErr, "unable to round coefficients correctly,  sum = %ld,  Scale = %ld", isum,
                    static_cast<long>(scale));
}

ErrorValue VendiIP_FIRMap16(const double kernel[], unsigned kernelSize, unsigned scale, int16_t out[],
                            unsigned debugLevel) {
  // Must come before the mapping, which writes kernelSize values into the fixed buffer.
  if (kernelSize > kMaxMapTaps) return ErrorValue(DataErr, "KernelSize > 100\n");
  int wide[kMaxMapTaps];
  // Mapping into a separate buffer keeps out untouched on failure. The values already lie within
  // 16 bits, so the later cast loses nothing.
  const ErrorValue inner = VendiIP_FIRMap(kernel, static_cast<int>(kernelSize), scale, wide, debugLevel);
  if (inner.isError)
    return ErrorValue(inner.code, "%s\n  (called by %s:%d)", inner.message.c_str(), "tobel/kernels/VendiIP_FIR.cpp",
                      __LINE__);
  for (unsigned i = 0; i < kernelSize; ++i) out[i] = static_cast<int16_t>(wide[i]);
  return ErrorValue();
}

int FIRMap16(const double kernel[], int kernelSize, unsigned scale, int16_t out[], unsigned debugLevel) {
  const ErrorValue result =
      kernelSize < 0 ? ErrorValue(DataErr, "KernelSize < 0")
                     : VendiIP_FIRMap16(kernel, static_cast<unsigned>(kernelSize), scale, out, debugLevel);
  if (debugLevel > 1) {
    std::printf("Kernel:   ");
    for (int i = 0; i < kernelSize; ++i) std::printf("%8.1d", out[i]);
    std::printf("\n");
  }
  return result.isError ? -1 : 0;
}

// Works on half the kernel, h[0] being the tap next to the centre. Each turn lets correct change h
// and compares the RMS of the remaining difference with the previous one; the loop ends when the
// gain becomes negligible or negative, and the half is then mirrored into kernel.
ErrorValue VendiIP_FIRDesign(std::vector<double>& kernel, const std::vector<double>& freq,
                             const std::vector<double>& resp, double amplitude, unsigned debugLevel) {
  const size_t m = freq.size();
  const size_t n = kernel.size();
  if (resp.size() != m) return ErrorValue(DataErr, "Freq.size()=%zu not equal to Resp.size()=%zu", m, resp.size());
  // The cosine basis assumes a centre between two taps, which only an even length has.
  if (n % 2 != 0) return ErrorValue(DataErr, "Kernel.size()=%zu must be even", n);
  // The start kernel sets two taps on each side of the centre.
  if (n < 4) return ErrorValue(DataErr, "Kernel.size()=%zu must be at least 4", n);
  if (m == 0) return ErrorValue(DataErr, "Freq.size()=0: no frequency to design for");
  if (debugLevel >= 2) {
    std::printf("required response\n");
    printRow("Freq: ", freq, "  %8.8f");
    printRow("Resp: ", resp, "  %8.8f");
  }
  const size_t half = n / 2;
  const HalfKernelDesign design(freq, half);
  std::vector<double> h(half, 0.0);
  // For amplitude 1 the four centre taps are -0.2, 0.7, 0.7 and -0.2, which add up to 1.0, the
  // gain at frequency 0.
  h[0] = 0.7 * amplitude;
  h[1] = -0.2 * amplitude;
  if (debugLevel >= 2) printRow("initial kernel\nKern: ", h, "  %8.8f");
  std::vector<double> dr = difference(resp, design.response(h));
  if (debugLevel >= 2) {
    printResponse("initial response\n", freq, "R:    ", design.response(h));
    printResponse("differential response\n", freq, "DR:   ", dr);
  }
  double prev = rms(dr);
  if (debugLevel >= 2) std::printf("Initial RMS value = %f\n", prev);

  for (long it = 0;; ++it) {
    if (debugLevel >= 2) std::printf("Iteration = %ld.\n", it);
    // Reached after 1000 corrections that each still gained at least 1e-6; kernel has not been
    // touched at this point.
    if (it == kIterationLimit) return ErrorValue(InternErr, "Iteration limit (%ld) reached", kIterationLimit);
    // correct changes h in place, so the copy must be taken before the call.
    const std::vector<double> backup = h;
    dr = correct(design, h, dr, resp, it, debugLevel);
    const double now = rms(dr);
    if (debugLevel >= 1) std::printf("Iteration = %3.3ld: RMS = %1.15e\n", it, now);
    // A step that makes the fit worse, or leaves no finite measure of it
    // (a response met exactly gives a 0/0 factor), is undone.
    if (!(now <= prev)) {
      h = backup;
      if (debugLevel >= 1) std::printf("exit loop reverting new optimisation result\n");
      break;
    }
    // The last step did not make the fit worse, so it is kept even though its gain is too small to
    // go on.
    if (prev - now < 1e-6) {
      if (debugLevel >= 1) std::printf("exit loop using actual kernel\n");
      break;
    }
    prev = now;
  }
  // Unfolds outwards from the centre: with four taps, h[0] goes to positions 2 and 1, h[1] to 3
  // and 0.
  for (size_t k = 0; k < half; ++k) {
    kernel[half + k] = h[k];
    kernel[half - 1 - k] = h[k];
  }
  if (debugLevel >= 1) {
    std::printf("Iteration terminated, Kernel generated\n");
    printRow("Kernel:   ", kernel, "%10.6f");
  }
  return ErrorValue();
}

double VendiIP_FIRResponse(const std::vector<double>& kernel, double frequency) {
  if (kernel.empty()) throw ErrorValue(DataErr, "Kernel.size() = 0.");
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < kernel.size(); ++i) {
    const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) * frequency;
    re += kernel[i] * std::cos(phase);
    im += kernel[i] * std::sin(phase);
  }
  return std::sqrt(im * im + re * re);
}

// Weights every sample with sin(t) / t of its distance, as if the sequence were zero beyond its
// ends; an empty one gives 0. At a whole position the other samples fall on zeros of the sine, so
// that sample comes back apart from rounding.
double VendiIP_FIRInterpolate(double position, const std::vector<double>& samples) {
  double sum = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = (position - static_cast<double>(i)) * std::numbers::pi;
    // Close to a sample the quotient would become 0 / 0, so its limit 1 is used.
    sum += std::fabs(t) < 1e-10 ? samples[i] : samples[i] * std::sin(t) / t;
  }
  return sum;
}
