/*
 * Builds the default tables that turn DPX codes of 1 to 16 bits into 16-bit values. instance()
 * hands out one shared table, and lut() fills a slot through builtLut() and entry() when that slot
 * is first requested.
 */
#include "fileio/DefaultDpxLuts.h"

#include <algorithm>

namespace Kova::Trelo {

namespace {

unsigned int entry(int mode, int bits, uint32_t i) {
  const uint32_t n = uint32_t{1} << bits;
  switch (mode) {
    case 0: {
      // Dividing by n - 1 makes the largest code reach full scale, and 0.5 rounds to nearest: at
      // 10 bits, 512 gives 32800, and 1023 gives 65535.5, which the clamp cuts to 65535.
      const double value = static_cast<double>(i) / (n - 1) * 65535.0 + 0.5;
      return static_cast<unsigned int>(std::clamp(value, 0.0, 65535.0));
    }
    // Shifting leaves the low bits zero, so the 10-bit code 1023 becomes 65472, not 65535.
    case 1: return i << (16 - bits);
    default: return i;
  }
}

std::unique_ptr<KL3ChanLut<unsigned int>> builtLut(int mode, int bits) {
  const uint32_t n = uint32_t{1} << bits;
  auto lut = std::make_unique<KL3ChanLut<unsigned int>>(static_cast<int>(n));
  for (unsigned channel = 0; channel < 3; ++channel) {
    unsigned int* values = lut->getChannel(channel);
    for (uint32_t i = 0; i < n; ++i) values[i] = entry(mode, bits, i);
  }
  return lut;
}

}  // namespace

DefaultDpxLuts::DefaultDpxLuts() = default;

DefaultDpxLuts::~DefaultDpxLuts() = default;

const DefaultDpxLuts& DefaultDpxLuts::instance() {
  static const DefaultDpxLuts table;
  return table;
}

const KL3ChanLut<unsigned int>* DefaultDpxLuts::lut(int mode, int bits) const {
  if (mode < 0 || mode >= kModes || bits < 1 || bits > kDepths) return nullptr;
  std::unique_ptr<KL3ChanLut<unsigned int>>& lut = m_luts[mode][bits - 1];
  // Each slot has its own flag, so threads wanting the same LUT wait for one build.
  std::call_once(m_built[mode][bits - 1], [&] { lut = builtLut(mode, bits); });
  return lut.get();
}

}  // namespace Kova::Trelo
