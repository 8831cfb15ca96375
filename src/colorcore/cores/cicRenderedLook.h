#pragma once

#include <cstdint>
#include <vector>

#include "colorcore/cores/cicGainOffset.h"

namespace CameraImageCore {

class DisplayColorSpace;
class Kova2ImageCore;

// The look as the viewer, the snapshots and the previews render it: the CDL
// curves, the clamped saturation matrix, the look's own 33-point table of
// node 10 and the video normalisation of node 11. Every sampled 3D LUT of a
// look (the program's export and the batch's) is taken from this chain, so
// that a baked LUT gives the picture the colourist judged. Sampling the
// core's look function in one piece instead would put the CDL inside the
// lattice, where the grey axis of the video look no longer runs along the
// lattice diagonal, and would leave the normalisation out.
class RenderedLook {
 public:
  // The size and full scale of the look's own table, as the viewer holds it.
  static constexpr int kTableSize = 33;
  static constexpr int kTableFullScale = 65535;

  // Takes the core's current CDL, matrix, look table and normalisation.
  // Raises CicSignal with the core's code when one cannot be read.
  explicit RenderedLook(Kova2ImageCore& core);
  RenderedLook(const RenderedLook&) = delete;
  RenderedLook& operator=(const RenderedLook&) = delete;

  // An n x n x n lattice of the look (with or without its CDL stage) in the
  // chosen colour space: another than the core's target re-targets the
  // primaries, keeping the target's transfer curve. Raises CicSignal 3 for a
  // grid size out of range.
  void sample(int n, double* lattice, bool includeCdl, const DisplayColorSpace& chosen) const;

 private:
  Kova2ImageCore& mCore;
  double mSlope[3];
  double mOffset[3];
  double mPower[3];
  double mSaturation[9];
  std::vector<uint16_t> mTable;
  GainOffset mNormalisation;
};

}  // namespace CameraImageCore
