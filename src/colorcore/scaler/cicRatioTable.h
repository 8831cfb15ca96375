#pragma once

#include <vector>

namespace CameraImageCore {

// One rescale ratio p/q: the key p/q rounded to six decimals, the input part
// q and the output part p.
struct RatioRow {
  double key;
  int in;
  int out;
};

// Every reduced ratio p/q with 1 <= p <= q <= maxPhaseNumber, ascending, for a
// phase limit of 8, 16, 32, 64, 128 or 256 (anything else: CicSignal 3). The
// tables are built once and shared; minimumCutoff receives the kernel
// blending's lower cutoff for such a limit.
const std::vector<RatioRow>& loadRatioTable(unsigned maxPhaseNumber, double& minimumCutoff);

// Replaces a reduced ratio whose output part exceeds the phase limit by the
// nearest ratio of the table that keeps its direction: downscales round the
// ratio up, upscales down. Returns false (outputs untouched) when the ratio
// fits already; a ratio beyond the table's first row is CicSignal 3.
bool proposeRatio(int inReduced, int outReduced, unsigned maxPhaseNumber,
                  const std::vector<RatioRow>& table, int& proposedIn, int& proposedOut);

}  // namespace CameraImageCore
