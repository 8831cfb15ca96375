#pragma once

#include <cstdint>
#include <vector>

#include "colorcore/cores/cicGainOffset.h"

namespace CameraImageCore {

class CameraImageCore;

// The data a viewer of a look takes from a core after an edit: the CDL
// pre-LUTs (65,536 planar entries a channel), the CDL saturation matrix, the
// 33-point look LUT (RGB triples) and the normalisation. A refresh asks the
// core only for the nodes whose change counter moved since the data was last
// taken, so a CDL step costs the pre-LUTs alone. The counters are remembered
// only for what was taken without error; another core takes everything, and
// forget makes the next refresh take everything too (a core replaced by a
// new one at the same address).
class LookOutputs {
 public:
  static constexpr int kPreLutSize = 65536;
  static constexpr int kLatticeSize = 33;
  static constexpr int kFullScale = 65535;

  // Bits of what a refresh took.
  static constexpr unsigned kPreLuts = 1;
  static constexpr unsigned kSaturation = 2;
  static constexpr unsigned kLookLut = 4;
  static constexpr unsigned kNormalisation = 8;

  LookOutputs();

  // The core's code of the first export that failed (0 when all succeeded);
  // refreshed gets the bits of what was taken.
  int refresh(CameraImageCore& core, unsigned& refreshed);
  void forget();

  const std::vector<uint16_t>& preLuts() const { return preLuts_; }
  const double* saturationMatrix() const { return saturation_; }
  const std::vector<uint16_t>& lookLut() const { return lookLut_; }
  const GainOffset& normalisation() const { return normalisation_; }

 private:
  struct Slot {
    int node;
    unsigned bit;
    bool taken;
    int seen;
  };
  int take(CameraImageCore& core, int node);

  const CameraImageCore* core_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<uint16_t> preLuts_;
  double saturation_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<uint16_t> lookLut_;
  GainOffset normalisation_;
};

}  // namespace CameraImageCore
