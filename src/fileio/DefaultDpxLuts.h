#pragma once

#include <memory>
#include <mutex>

#include "luts/KL3ChanLut.h"

namespace Kova::Trelo {

// The built-in input LUTs of the DPX reader: for each scaling mode (0
// stretch, 1 shift, 2 none) and bit depth b of 1..16, a three-channel LUT of
// 2^b entries mapping a b-bit code to 16 bits. Each is built the first time
// it is asked for: a file needs the one of its mode and depth, where all 48
// together hold 4.7 MB for the process's life. Read-only once built, so any
// number of readers on any threads share them.
class DefaultDpxLuts {
 public:
  static constexpr int kModes = 3;
  static constexpr int kDepths = 16;

  // A table with no LUT built yet.
  DefaultDpxLuts();
  ~DefaultDpxLuts();
  // The process's table, built on first use.
  static const DefaultDpxLuts& instance();

  // Null for a mode outside 0..2 or a bit depth outside 1..16.
  const KL3ChanLut<unsigned int>* lut(int mode, int bits) const;

 private:
  mutable std::once_flag m_built[kModes][kDepths];
  mutable std::unique_ptr<KL3ChanLut<unsigned int>> m_luts[kModes][kDepths];
};

}  // namespace Kova::Trelo
