#pragma once

#include <memory>

#include "luts/KL3ChanLut.h"

namespace Kova::Trelo {

// The built-in input LUTs of the DPX reader: for each scaling mode (0
// stretch, 1 shift, 2 none) and bit depth b of 1..16, a three-channel LUT of
// 2^b entries mapping a b-bit code to 16 bits. Read-only once built, so any
// number of readers share them.
class DefaultDpxLuts {
 public:
  static constexpr int kModes = 3;
  static constexpr int kDepths = 16;

  // A freshly built table.
  DefaultDpxLuts();
  // The process's table, built on first use.
  static const DefaultDpxLuts& instance();

  // Null for a mode outside 0..2 or a bit depth outside 1..16.
  const KL3ChanLut<unsigned int>* lut(int mode, int bits) const;

 private:
  std::unique_ptr<KL3ChanLut<unsigned int>> m_luts[kModes][kDepths];
};

}  // namespace Kova::Trelo
