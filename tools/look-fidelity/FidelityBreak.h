#pragma once

#include <string>

namespace LookFidelity {

// A path broken on purpose, so that the program's own test can show that
// each row catches the fault it stands guard against: the viewer without
// its video normalisation while the look keeps it, a 2 % gain on what the
// CDL XML gives, the LUT export without the CDL, an integer LUT mesh read
// with its nodes at its labels rather than on the even grid; and faults inside
// the lattices the product samples (LatticeBreak): red and blue swapped, or
// a 1 % gain, in the look's table, which every path renders from, or in the
// lattice the LUT export hands to its writers.
enum class FidelityBreak {
  kNone,
  kNormalization,
  kCdlGain,
  kCdlDropped,
  kLutLabels,
  kLookLatticeSwap,
  kLookLatticeGain,
  kExportLatticeSwap,
  kExportLatticeGain
};

// The break a command-line word names; false for an unknown word.
inline bool parseFidelityBreak(const std::string& word, FidelityBreak& fault) {
  static const struct {
    const char* word;
    FidelityBreak fault;
  } kWords[] = {{"normalization", FidelityBreak::kNormalization},
                {"cdl-gain", FidelityBreak::kCdlGain},
                {"cdl-dropped", FidelityBreak::kCdlDropped},
                {"lut-labels", FidelityBreak::kLutLabels},
                {"look-lattice-swap", FidelityBreak::kLookLatticeSwap},
                {"look-lattice-gain", FidelityBreak::kLookLatticeGain},
                {"export-lattice-swap", FidelityBreak::kExportLatticeSwap},
                {"export-lattice-gain", FidelityBreak::kExportLatticeGain}};
  for (const auto& entry : kWords) {
    if (word == entry.word) {
      fault = entry.fault;
      return true;
    }
  }
  return false;
}

}  // namespace LookFidelity
