/*
 * Turns a scaling ratio into filter coefficients for the output positions of one repeat period.
 * blendKernel maps the ratio to a cutoff, interpolates the kernel tables there and mixes soft with
 * sharp; computePhases gives each output a phase offset and a pixel advance; phaseFilter shifts
 * the blended kernel by one such offset. The tap count links them: in automatic mode blendKernel
 * sets it, so it must run before the phases, whose rounding depends on the count's parity.
 */
#include "colorcore/scaler/cicScalerPhases.h"

#include <algorithm>
#include <cmath>

#include "colorcore/scaler/cicScalerKernelTables.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/scaler/cicScalerSinc.h"

namespace CameraImageCore {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHighestCutoff = 0.8;
// Output positions of one period: far beyond any image width, small enough
// that a design never sizes its tables from an unbounded request.
constexpr int kMaxPeriodOutputs = 65536;

// The length must be at least 2 because of the division by length - 1.
std::vector<double> hamming(int length) {
  std::vector<double> w(length);
  int half = (length + 1) / 2;
  for (int n = 0; n < half; ++n) w[n] = 0.54 - 0.46 * std::cos(kTwoPi * n / (length - 1));
  for (int n = half; n < length; ++n) w[n] = w[length - 1 - n];
  return w;
}

std::vector<double> mix(const std::vector<double>& upper, const std::vector<double>& lower,
                        double lowerWeight) {
  std::vector<double> row(upper.size());
  for (size_t j = 0; j < row.size(); ++j) {
    row[j] = (1.0 - lowerWeight) * upper[j] + lowerWeight * lower[j];
  }
  return row;
}

}  // namespace

// A frequencyValue of 0.5 leaves the capped ratio as it is. At ratio 0.5 and value 1.0 the linear
// rule gives 0.7, the scaled one 0.5 * 1.3 = 0.65.
double cutoffFor(double ratio, double minimumCutoff, double frequencyValue, CutoffRule rule) {
  double r = std::min(ratio, kHighestCutoff);
  double c = rule == CutoffRule::Linear ? r + 0.4 * (frequencyValue - 0.5)
                                        : r * (1.0 + 0.6 * (frequencyValue - 0.5));
  return std::min(std::max(c, minimumCutoff), kHighestCutoff);
}

// Finds the last key not above the cutoff. From the last key upwards lower equals upper, and
// callers must then skip interpolation, which would divide by zero.
KeyBracket bracketCutoff(const std::vector<double>& keys, double cutoff) {
  KeyBracket b;
  int last = static_cast<int>(keys.size()) - 1;
  if (last < 0 || cutoff < keys[0]) return b;
  int i = 0;
  while (i < last && cutoff >= keys[i + 1]) ++i;
  b.lower = i;
  b.upper = i == last ? last : i + 1;
  return b;
}

int tapCountFor(const std::vector<double>& keys, const std::vector<int>& counts, double cutoff) {
  KeyBracket b = bracketCutoff(keys, cutoff);
  if (b.lower == b.upper) return counts[b.lower];
  double t = (cutoff - keys[b.lower]) / (keys[b.upper] - keys[b.lower]);
  if (t == 0.0) return counts[b.lower];
  if (t == 1.0) return counts[b.upper];
  // The longer support wins so that neither row is cut: at 0.12 the default set offers 47 and 45
  // taps and 47 is used.
  return std::max(counts[b.lower], counts[b.upper]);
}

std::vector<double> blendKernel(double ratio, double minimumCutoff, double frequencyValue,
                                double sharpeningValue, int& numberOfTaps,
                                const KernelTableSet& set, bool automatic) {
  CutoffRule rule = automatic ? CutoffRule::Scaled : CutoffRule::Linear;
  double c = cutoffFor(ratio, minimumCutoff, frequencyValue, rule);
  KeyBracket b = bracketCutoff(set.keys, c);
  std::vector<double> soft = set.soft[b.lower];
  std::vector<double> sharp = set.sharp[b.lower];
  if (b.lower != b.upper) {
    // At c = 0.62 between keys 0.6 and 0.65 the lower row weighs 0.03 / 0.05 = 0.6.
    double lowerWeight = (set.keys[b.upper] - c) / (set.keys[b.upper] - set.keys[b.lower]);
    soft = mix(set.soft[b.upper], set.soft[b.lower], lowerWeight);
    sharp = mix(set.sharp[b.upper], set.sharp[b.lower], lowerWeight);
  }
  std::vector<double> kernel = mix(sharp, soft, 1.0 - sharpeningValue);
  if (automatic) {
    int n = tapCountFor(set.keys, set.tapCounts, c);
    int skip = (set.taps - n) / 2;
    kernel = std::vector<double>(kernel.begin() + skip, kernel.begin() + skip + n);
    numberOfTaps = n;
  }
  return kernel;
}

int computePhases(int in, int out, int numberOfTaps, int centreMode, int bias,
                  std::vector<double>& phaseOffsets, std::vector<int>& steps) {
  if (in < 1 || out < 1 || out > kMaxPeriodOutputs) {
    throw CicSignal(3, CIC_WHERE("cicFilterCalculator", 611),
                    "Rescaling period too long for a filter design!");
  }
  // 64-bit: 2 i in leaves the int range for large sizes.
  const long long parity = numberOfTaps % 2;
  const long long c = centreMode == 0 ? in % out : (centreMode == 1 ? in - out : 0);
  phaseOffsets.assign(out, 0.0);
  steps.assign(out, 0);
  long long previous = 0;
  long long advanced = 0;
  for (long long i = 0; i < out; ++i) {
    long long numerator = c + 2 * i * in;
    double x = static_cast<double>(numerator) / (2.0 * out);
    // For numerators from zero up, odd tap counts round x to the nearest pixel and even ones round
    // down. With in 3, out 2, centreMode 0 and bias 0 the numerators are 1 and 7: odd taps give k
    // 0 and 2, offsets 0.25 and -0.25; even taps give k 0 and 1, offsets 0.25 and 0.75.
    long long k = (numerator + (out - bias) * parity) / (2LL * out);
    phaseOffsets[i] = x - static_cast<double>(k);
    if (i > 0) {
      steps[i - 1] = static_cast<int>(k - previous);
      advanced += k - previous;
    }
    previous = k;
  }
  // The last step takes the remainder, so a period advances by exactly in pixels: 2 + 1 = 3 for
  // the odd case above.
  steps[out - 1] = static_cast<int>(in - advanced);
  return steps[out - 1] / 2;
}

std::vector<double> phaseFilter(const std::vector<double>& kernel, double offset,
                                int numberOfTaps, int scalerFormat, double taperWeight) {
  const int t = numberOfTaps;
  double p = offset;
  if (t % 2 == 0 || scalerFormat == 1) p -= 0.5;
  // The kernel is symmetric, so a negative shift is computed as a positive one and the finished
  // set reversed, window included.
  bool mirror = p < 0.0;
  if (mirror) p = -p;

  std::vector<double> h(2 * t + 1);
  for (int k = 0; k <= 2 * t; ++k) h[k] = scalerSinc(k - t - p);

  // A half-pixel shift moves the kernel's centre to t / 2, where a window of t + 1 entries peaks;
  // its last entry goes unused.
  std::vector<double> w = std::fabs(p - 0.5) <= 1e-10 ? hamming(t + 1) : hamming(t);
  std::vector<double> set(t);
  double sum = 0.0;
  for (int n = 0; n < t; ++n) {
    double d = 0.0;
    // Convolves the kernel with the shifted sinc; n - j stays within t - 1 either way, so the
    // index runs from 1 to 2t - 1.
    for (int j = 0; j < t; ++j) d += kernel[j] * h[t + n - j];
    set[n] = (taperWeight * w[n] + 1.0 - taperWeight) * d;
    sum += set[n];
  }
  // Truncation and taper change the sum from phase to phase; without this division flat areas
  // would vary in brightness between outputs.
  for (double& v : set) v /= sum;
  if (mirror) std::reverse(set.begin(), set.end());
  return set;
}

}  // namespace CameraImageCore
