#pragma once

#include <vector>

namespace CameraImageCore {

// Prototype low-pass kernels of the scaler: one soft and one sharp row of
// `taps` entries per cutoff key (ascending keys on the scale of the ratio
// out/in). Rows are symmetric and sum to 1. The default (automatic-length)
// set also gives the tap count that each row's support spans.
struct KernelTableSet {
  int taps = 0;
  std::vector<double> keys;
  std::vector<std::vector<double>> soft;
  std::vector<std::vector<double>> sharp;
  std::vector<int> tapCounts;

  int rows() const { return static_cast<int>(keys.size()); }
};

// The table set for a sensor and tap count. numberOfTaps 0 selects the default
// set and becomes 51. For six taps of the generic sensors a selector within
// 1e-10 of zero takes the alternative set. SensorID 3 knows 6, 9 and 11 taps
// only: anything else is CicSignal 3 "Unknown Tap parameter for TARN4".
const KernelTableSet& loadKernelTables(int sensorId, int& numberOfTaps, double sixTapSelector);

}  // namespace CameraImageCore
