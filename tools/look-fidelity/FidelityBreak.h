#pragma once

#include <string>

namespace LookFidelity {

// A path broken on purpose, so that the program's own test can show that
// each row catches the fault it stands guard against: the viewer without
// its video normalisation while the look keeps it, a 2 % gain on what the
// CDL XML gives, the LUT export without the CDL, a labelled LUT mesh read
// as if its nodes sat evenly (a writer whose labels lie).
enum class FidelityBreak { kNone, kNormalization, kCdlGain, kCdlDropped, kLutLabels };

// The break a command-line word names; false for an unknown word.
inline bool parseFidelityBreak(const std::string& word, FidelityBreak& fault) {
  if (word == "normalization") {
    fault = FidelityBreak::kNormalization;
  } else if (word == "cdl-gain") {
    fault = FidelityBreak::kCdlGain;
  } else if (word == "cdl-dropped") {
    fault = FidelityBreak::kCdlDropped;
  } else if (word == "lut-labels") {
    fault = FidelityBreak::kLutLabels;
  } else {
    return false;
  }
  return true;
}

}  // namespace LookFidelity
