#pragma once

#include <vector>

namespace CameraImageCore {

struct KernelTableSet;

// Cutoff rules of the kernel blending: the fixed-length designs shift the
// ratio's cutoff linearly with the frequency value, the automatic-length
// design scales it.
enum class CutoffRule { Linear, Scaled };

double cutoffFor(double ratio, double minimumCutoff, double frequencyValue, CutoffRule rule);

// The rows of an ascending key list that bracket a cutoff: equal at either end
// of the list, else keys[lower] <= cutoff < keys[upper].
struct KeyBracket {
  int lower = 0;
  int upper = 0;
};
KeyBracket bracketCutoff(const std::vector<double>& keys, double cutoff);

// The tap count of the default set for a bracketed cutoff: a row's own count
// when the cutoff sits on it, else the larger of the two.
int tapCountFor(const std::vector<double>& keys, const std::vector<int>& counts, double cutoff);

// The prototype kernel for a ratio: the table rows around the cutoff
// interpolated, soft and sharp mixed by the sharpening value. With the
// automatic flag the kernel is cut to the chosen row's support and
// numberOfTaps becomes that length.
std::vector<double> blendKernel(double ratio, double minimumCutoff, double frequencyValue,
                                double sharpeningValue, int& numberOfTaps,
                                const KernelTableSet& set, bool automatic);

// Output positions of one period of in:out over the input pixels: offset from
// the reference pixel and pixels to advance. centreMode 0 centres the period
// by in mod out, 1 by in - out (fixed centre phase). Returns the centre offset
// (half of the last step).
int computePhases(int in, int out, int numberOfTaps, int centreMode, int bias,
                  std::vector<double>& phaseOffsets, std::vector<int>& steps);

// One coefficient set: the kernel shifted by the phase offset through sinc
// interpolation, tapered towards a Hamming window by taperWeight and
// normalised to sum 1.
std::vector<double> phaseFilter(const std::vector<double>& kernel, double offset,
                                int numberOfTaps, int scalerFormat, double taperWeight);

}  // namespace CameraImageCore
