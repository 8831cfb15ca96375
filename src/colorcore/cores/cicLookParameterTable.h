#pragma once
// The look parameters of the look pipeline's cores, one row each: the core's
// range and default, what the look file stores, and where the application
// keeps them (its messages, the look history, the clip's look rows). Every
// user of a look parameter iterates these rows; a new parameter is one row
// here and its maths.
#include <array>
#include <cstddef>
#include <vector>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicParameter.h"

namespace CameraImageCore {

// Which part of the look a parameter shapes.
enum class LookPart {
  kCdl,            // edits announce their change; the clip records them with its CDL
  kVideoLook,      // neutral while a user 3D LUT defines the look, in a file too
  kVideoCurve,     // the older core's video curves: neutral under a user 3D LUT
  kNormalisation,  // derived by the core, never stored
};

struct LookParameterRow {
  int id;
  // How the look model names the parameter in its messages.
  const char* name;
  // Also its neutral value: the look it leaves alone.
  double defaultValue;
  double minValue;
  double maxValue;
  // Parameter::kLook: a look file stores it; kInternal: never.
  int group;
  LookPart part;
  // Red, green or blue (0, 1, 2) of a triple that one edit sets together;
  // -1 for a parameter of its own.
  int channel;
  // Position of the value in a look-history snapshot; -1: not kept.
  int historySlot;
  // Key of the clip look's metadata row, and its label and position in the
  // clip's look group (its part's); nullptr: no row.
  const char* rowKey;
  const char* rowLabel;
  int rowSlot;
  // A blank row before it sets it apart from the rows above.
  bool rowBreak;
  bool readOnly = false;
};

namespace LookParameterTable {

namespace Id = ParameterId;
constexpr int kLook = Parameter::kLook;
constexpr int kInternal = Parameter::kInternal;
constexpr double kUnbounded = DBL_MAX;
constexpr LookPart kCdl = LookPart::kCdl;
constexpr LookPart kVideo = LookPart::kVideoLook;
constexpr LookPart kCurve = LookPart::kVideoCurve;
constexpr LookPart kNorm = LookPart::kNormalisation;

// In the cores' order, which is the order of a look file's parameter table.
inline constexpr LookParameterRow kRows[] = {
    {Id::kCdlSlopeRed, "noCamRedLogSlope", 1, 0.5, 2, kLook, kCdl, 0, 0, "tarvoRedLogSlope", "CDL Slope R", 0, false},
    {Id::kCdlSlopeGreen, "noCamGrnLogSlope", 1, 0.5, 2, kLook, kCdl, 1, 1, "tarvoGreenLogSlope_1", "CDL Slope G", 1,
     false},
    {Id::kCdlSlopeBlue, "noCamBluLogSlope", 1, 0.5, 2, kLook, kCdl, 2, 2, "tarvoBlueLogSlope", "CDL Slope B", 2, false},
    {Id::kCdlOffsetRed, "noCamRedLogOffset", 0, -0.5, 0.5, kLook, kCdl, 0, 3, "tarvoRedLogOffset", "CDL Offset R", 3,
     true},
    {Id::kCdlOffsetGreen, "noCamGrnLogOffset", 0, -0.5, 0.5, kLook, kCdl, 1, 4, "tarvoGreenLogOffset", "CDL Offset G",
     4, false},
    {Id::kCdlOffsetBlue, "noCamBluLogOffset", 0, -0.5, 0.5, kLook, kCdl, 2, 5, "tarvoBlueLogOffset", "CDL Offset B", 5,
     false},
    {Id::kCdlPowerRed, "noCamRedLogPower", 1, 0.5, 2, kLook, kCdl, 0, 6, "tarvoRedLogPower", "CDL Power R", 6, true},
    {Id::kCdlPowerGreen, "noCamGrnLogPower", 1, 0.5, 2, kLook, kCdl, 1, 7, "tarvoGreenLogPower", "CDL Power G", 7,
     false},
    {Id::kCdlPowerBlue, "noCamBluLogPower", 1, 0.5, 2, kLook, kCdl, 2, 8, "tarvoBlueLogPower", "CDL Power B", 8, false},
    {Id::kCdlSaturation, "noCamLogSaturation", 1, 0, 2, kLook, kCdl, -1, 9, "tarvoCDLSaturation", "CDL Saturation", 9,
     true},
    {Id::kKnee, "noCamKnee", 0.5, 0, 1, kLook, kVideo, -1, 12, "tarvoKnee", "Knee", 2, false},
    {Id::kBlackGamma, "noCamBlackGamma", 0.5, 0, 1, kLook, kVideo, -1, 10, "tarvoBlackGamma", "Black Gamma", 1, false},
    {Id::kVideoSaturation, "noCamVideoSaturation", 1, 0, 2, kLook, kVideo, -1, 13, "tarvoVideoSaturation", "Saturation",
     3, true},
    {Id::kVideoGamma, "gamma", 1, 0.5, 2, kLook, kVideo, -1, 11, "tarvoVideoGamma", "Gamma", 0, false},
    {Id::kSaturationRed, "noCamRedSaturation", 1, 0, 2, kLook, kVideo, -1, 14, "tarvoRedSaturation", "Saturation Red",
     4, false},
    {Id::kSaturationYellow, "noCamYellowSaturation", 1, 0, 2, kLook, kVideo, -1, 15, "tarvoYelSaturation",
     "Saturation Yellow", 5, false},
    {Id::kSaturationGreen, "noCamGreenSaturation", 1, 0, 2, kLook, kVideo, -1, 16, "tarvoGrnSaturation",
     "Saturation Green", 6, false},
    {Id::kSaturationCyan, "noCamCyanSaturation", 1, 0, 2, kLook, kVideo, -1, 17, "tarvoCynSaturation",
     "Saturation Cyan", 7, false},
    {Id::kSaturationBlue, "noCamBlueSaturation", 1, 0, 2, kLook, kVideo, -1, 18, "tarvoBluSaturation",
     "Saturation Blue", 8, false},
    {Id::kSaturationMagenta, "noCamMagentaSaturation", 1, 0, 2, kLook, kVideo, -1, 19, "tarvoMagSaturation",
     "Saturation Magenta", 9, false},
    {Id::kNormalisationGain, "noCamNormalisationGain", 1, DBL_MIN, kUnbounded, kInternal, kNorm, -1, -1, nullptr,
     nullptr, -1, false, true},
    {Id::kNormalisationOffset, "noCamNormalisationOffset", 0, DBL_MIN, kUnbounded, kInternal, kNorm, -1, -1, nullptr,
     nullptr, -1, false, true},
    {Id::kVideoSlopeRed, "noCamRedVideoSlope", 1, 0.5, 2, kLook, kCurve, 0, -1, nullptr, nullptr, -1, false},
    {Id::kVideoSlopeGreen, "noCamGrnVideoSlope", 1, 0.5, 2, kLook, kCurve, 1, -1, nullptr, nullptr, -1, false},
    {Id::kVideoSlopeBlue, "noCamBluVideoSlope", 1, 0.5, 2, kLook, kCurve, 2, -1, nullptr, nullptr, -1, false},
    {Id::kVideoGammaRed, "noCamRedVideoGamma", 1, 0.5, 2, kLook, kCurve, 0, -1, nullptr, nullptr, -1, false},
    {Id::kVideoGammaGreen, "noCamGrnVideoGamma", 1, 0.5, 2, kLook, kCurve, 1, -1, nullptr, nullptr, -1, false},
    {Id::kVideoGammaBlue, "noCamBluVideoGamma", 1, 0.5, 2, kLook, kCurve, 2, -1, nullptr, nullptr, -1, false},
    {Id::kVideoPedestalRed, "noCamRedVideoPedestal", 0, -0.3, 0.3, kLook, kCurve, 0, -1, nullptr, nullptr, -1, false},
    {Id::kVideoPedestalGreen, "noCamGrnVideoPedestal", 0, -0.3, 0.3, kLook, kCurve, 1, -1, nullptr, nullptr, -1, false},
    {Id::kVideoPedestalBlue, "noCamBluVideoPedestal", 0, -0.3, 0.3, kLook, kCurve, 2, -1, nullptr, nullptr, -1, false},
};

constexpr size_t countIf(bool (*keep)(const LookParameterRow&)) {
  size_t count = 0;
  for (const LookParameterRow& row : kRows) count += keep(row) ? 1 : 0;
  return count;
}

constexpr bool inHistory(const LookParameterRow& row) { return row.historySlot >= 0; }

// The values a look-history snapshot keeps, and the parameter id of each
// slot.
inline constexpr size_t kHistoryCount = countIf(inHistory);

constexpr std::array<unsigned, kHistoryCount> historyIds() {
  std::array<unsigned, kHistoryCount> ids{};
  for (const LookParameterRow& row : kRows) {
    if (inHistory(row)) ids[static_cast<size_t>(row.historySlot)] = static_cast<unsigned>(row.id);
  }
  return ids;
}

// Every slot is taken exactly once.
constexpr bool historySlotsAreDense() {
  std::array<int, kHistoryCount> uses{};
  for (const LookParameterRow& row : kRows) {
    if (!inHistory(row)) continue;
    if (static_cast<size_t>(row.historySlot) >= kHistoryCount) return false;
    ++uses[static_cast<size_t>(row.historySlot)];
  }
  for (int use : uses) {
    if (use != 1) return false;
  }
  return true;
}
static_assert(historySlotsAreDense(), "look-history slots must run from 0 without gaps or doubles");

// A triple's red is followed by its green and blue, row by row and slot by
// slot: the history sets the three as one edit.
constexpr bool triplesAreAdjacent() {
  constexpr size_t count = sizeof(kRows) / sizeof(kRows[0]);
  for (size_t i = 0; i < count; ++i) {
    if (kRows[i].channel != 0) continue;
    for (int c = 1; c < 3; ++c) {
      if (i + c >= count) return false;
      const LookParameterRow& next = kRows[i + c];
      if (next.channel != c || next.part != kRows[i].part) return false;
      if (inHistory(kRows[i]) && next.historySlot != kRows[i].historySlot + c) return false;
    }
  }
  return true;
}
static_assert(triplesAreAdjacent(), "a triple's rows and history slots must follow each other");

// No two rows of one part share a place among the clip look's rows.
constexpr bool rowSlotsAreDistinct() {
  for (const LookParameterRow& a : kRows) {
    for (const LookParameterRow& b : kRows) {
      if (&a == &b || a.rowKey == nullptr || b.rowKey == nullptr) continue;
      if (a.part == b.part && a.rowSlot == b.rowSlot) return false;
    }
  }
  return true;
}
static_assert(rowSlotsAreDistinct(), "two clip-look rows of one part share a place");

// The row of a parameter id; nullptr when the id is no look parameter.
constexpr const LookParameterRow* find(int id) {
  for (const LookParameterRow& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace LookParameterTable

// The look pipeline's rows as the core's parameters, in table order.
inline void appendLookParameterRows(std::vector<Parameter>& p) {
  for (const LookParameterRow& row : LookParameterTable::kRows) {
    p.push_back(parameterRow(row.id, row.defaultValue, row.minValue, row.maxValue, row.group, row.readOnly));
  }
}

}  // namespace CameraImageCore
