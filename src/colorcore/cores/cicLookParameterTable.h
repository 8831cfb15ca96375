#pragma once
// The look parameters of the look pipeline's cores, one row each: the core's
// range and default, what the look file stores, and where the application
// keeps them (its messages, the look history, the clip's look rows). Every
// user of a look parameter iterates these rows; a new parameter is one row
// here and its maths.
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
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

// Which of the look's colour functions applies a parameter's value: the CDL
// curves and saturation of the colour LUT set, or the video adjustments,
// which take the row's video effect. The per-channel effects act on the
// row's channel.
enum class LookEffect {
  kNone,  // derived by the core: it shapes nothing itself
  kCdlSlope,
  kCdlOffset,
  kCdlPower,
  kCdlSaturation,
  kVideo,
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
  LookEffect effect;
  // Red, green or blue (0, 1, 2) of a triple that one edit sets together;
  // -1 for a parameter of its own.
  int channel;
  // Position of the value in a look-history snapshot; -1: not kept.
  int historySlot;
  // Position of the value in the video parameters' record (a stored format:
  // the positions never move); -1: not in the record.
  int recordSlot;
  // Key of the clip look's metadata row, and its label and position in the
  // clip's look group (its part's); nullptr: no row.
  const char* rowKey;
  const char* rowLabel;
  int rowSlot;
  // A blank row before it sets it apart from the rows above.
  bool rowBreak;
  bool readOnly = false;
  // The knot of the hue curve a hue saturation sets; -1 for other effects.
  int hueKnot = -1;
  // What the video adjustments do with the value of a LookEffect::kVideo
  // row; none for the other rows.
  std::optional<VideoEffect> videoEffect = std::nullopt;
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
using Effect = LookEffect;
using Video = VideoEffect;

// In the cores' order, which is the order of a look file's parameter table.
inline constexpr LookParameterRow kRows[] = {
    {Id::kCdlSlopeRed, "noCamRedLogSlope", 1, 0.5, 2, kLook, kCdl, Effect::kCdlSlope, 0, 0, -1, "tarvoRedLogSlope",
     "CDL Slope R", 0, false},
    {Id::kCdlSlopeGreen, "noCamGrnLogSlope", 1, 0.5, 2, kLook, kCdl, Effect::kCdlSlope, 1, 1, -1,
     "tarvoGreenLogSlope_1", "CDL Slope G", 1, false},
    {Id::kCdlSlopeBlue, "noCamBluLogSlope", 1, 0.5, 2, kLook, kCdl, Effect::kCdlSlope, 2, 2, -1, "tarvoBlueLogSlope",
     "CDL Slope B", 2, false},
    {Id::kCdlOffsetRed, "noCamRedLogOffset", 0, -0.5, 0.5, kLook, kCdl, Effect::kCdlOffset, 0, 3, -1,
     "tarvoRedLogOffset", "CDL Offset R", 3, true},
    {Id::kCdlOffsetGreen, "noCamGrnLogOffset", 0, -0.5, 0.5, kLook, kCdl, Effect::kCdlOffset, 1, 4, -1,
     "tarvoGreenLogOffset", "CDL Offset G", 4, false},
    {Id::kCdlOffsetBlue, "noCamBluLogOffset", 0, -0.5, 0.5, kLook, kCdl, Effect::kCdlOffset, 2, 5, -1,
     "tarvoBlueLogOffset", "CDL Offset B", 5, false},
    {Id::kCdlPowerRed, "noCamRedLogPower", 1, 0.5, 2, kLook, kCdl, Effect::kCdlPower, 0, 6, -1, "tarvoRedLogPower",
     "CDL Power R", 6, true},
    {Id::kCdlPowerGreen, "noCamGrnLogPower", 1, 0.5, 2, kLook, kCdl, Effect::kCdlPower, 1, 7, -1, "tarvoGreenLogPower",
     "CDL Power G", 7, false},
    {Id::kCdlPowerBlue, "noCamBluLogPower", 1, 0.5, 2, kLook, kCdl, Effect::kCdlPower, 2, 8, -1, "tarvoBlueLogPower",
     "CDL Power B", 8, false},
    {Id::kCdlSaturation, "noCamLogSaturation", 1, 0, 2, kLook, kCdl, Effect::kCdlSaturation, -1, 9, -1,
     "tarvoCDLSaturation", "CDL Saturation", 9, true},
    {Id::kKnee, "noCamKnee", 0.5, 0, 1, kLook, kVideo, Effect::kVideo, -1, 12, 0, "tarvoKnee", "Knee", 2, false, false,
     -1, Video::kToneMap},
    {Id::kBlackGamma, "noCamBlackGamma", 0.5, 0, 1, kLook, kVideo, Effect::kVideo, -1, 10, 1, "tarvoBlackGamma",
     "Black Gamma", 1, false, false, -1, Video::kToneMap},
    {Id::kVideoSaturation, "noCamVideoSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 13, 3,
     "tarvoVideoSaturation", "Saturation", 3, true, false, -1, Video::kSaturation},
    {Id::kVideoGamma, "gamma", 1, 0.5, 2, kLook, kVideo, Effect::kVideo, -1, 11, 2, "tarvoVideoGamma", "Gamma", 0,
     false, false, -1, Video::kGamma},
    {Id::kSaturationRed, "noCamRedSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 14, 4, "tarvoRedSaturation",
     "Saturation Red", 4, false, false, 4, Video::kHueSaturation},
    {Id::kSaturationYellow, "noCamYellowSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 15, 5,
     "tarvoYelSaturation", "Saturation Yellow", 5, false, false, 5, Video::kHueSaturation},
    {Id::kSaturationGreen, "noCamGreenSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 16, 6,
     "tarvoGrnSaturation", "Saturation Green", 6, false, false, 0, Video::kHueSaturation},
    {Id::kSaturationCyan, "noCamCyanSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 17, 7,
     "tarvoCynSaturation", "Saturation Cyan", 7, false, false, 1, Video::kHueSaturation},
    {Id::kSaturationBlue, "noCamBlueSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 18, 8,
     "tarvoBluSaturation", "Saturation Blue", 8, false, false, 2, Video::kHueSaturation},
    {Id::kSaturationMagenta, "noCamMagentaSaturation", 1, 0, 2, kLook, kVideo, Effect::kVideo, -1, 19, 9,
     "tarvoMagSaturation", "Saturation Magenta", 9, false, false, 3, Video::kHueSaturation},
    {Id::kNormalisationGain, "noCamNormalisationGain", 1, DBL_MIN, kUnbounded, kInternal, kNorm, Effect::kNone, -1, -1,
     -1, nullptr, nullptr, -1, false, true},
    {Id::kNormalisationOffset, "noCamNormalisationOffset", 0, DBL_MIN, kUnbounded, kInternal, kNorm, Effect::kNone, -1,
     -1, -1, nullptr, nullptr, -1, false, true},
    {Id::kVideoSlopeRed, "noCamRedVideoSlope", 1, 0.5, 2, kLook, kCurve, Effect::kVideo, 0, -1, 10, nullptr, nullptr,
     -1, false, false, -1, Video::kChannelSlope},
    {Id::kVideoSlopeGreen, "noCamGrnVideoSlope", 1, 0.5, 2, kLook, kCurve, Effect::kVideo, 1, -1, 11, nullptr, nullptr,
     -1, false, false, -1, Video::kChannelSlope},
    {Id::kVideoSlopeBlue, "noCamBluVideoSlope", 1, 0.5, 2, kLook, kCurve, Effect::kVideo, 2, -1, 12, nullptr, nullptr,
     -1, false, false, -1, Video::kChannelSlope},
    {Id::kVideoGammaRed, "noCamRedVideoGamma", 1, 0.5, 2, kLook, kCurve, Effect::kVideo, 0, -1, 13, nullptr, nullptr,
     -1, false, false, -1, Video::kChannelGamma},
    {Id::kVideoGammaGreen, "noCamGrnVideoGamma", 1, 0.5, 2, kLook, kCurve, Effect::kVideo, 1, -1, 14, nullptr, nullptr,
     -1, false, false, -1, Video::kChannelGamma},
    {Id::kVideoGammaBlue, "noCamBluVideoGamma", 1, 0.5, 2, kLook, kCurve, Effect::kVideo, 2, -1, 15, nullptr, nullptr,
     -1, false, false, -1, Video::kChannelGamma},
    {Id::kVideoPedestalRed, "noCamRedVideoPedestal", 0, -0.3, 0.3, kLook, kCurve, Effect::kVideo, 0, -1, 16, nullptr,
     nullptr, -1, false, false, -1, Video::kChannelPedestal},
    {Id::kVideoPedestalGreen, "noCamGrnVideoPedestal", 0, -0.3, 0.3, kLook, kCurve, Effect::kVideo, 1, -1, 17, nullptr,
     nullptr, -1, false, false, -1, Video::kChannelPedestal},
    {Id::kVideoPedestalBlue, "noCamBluVideoPedestal", 0, -0.3, 0.3, kLook, kCurve, Effect::kVideo, 2, -1, 18, nullptr,
     nullptr, -1, false, false, -1, Video::kChannelPedestal},
};

inline constexpr size_t kRowCount = std::size(kRows);

constexpr size_t countIf(bool (*keep)(const LookParameterRow&)) {
  size_t count = 0;
  for (const LookParameterRow& row : kRows) count += keep(row) ? 1 : 0;
  return count;
}

// The place of a parameter id's row; kRowCount when the id is no look
// parameter. The compile-time look-ups go by place, not by pointer:
// UndefinedBehaviorSanitizer's null check on a pointer into the table is
// not a constant expression to GCC.
constexpr size_t indexOf(int id) {
  for (size_t i = 0; i < kRowCount; ++i) {
    if (kRows[i].id == id) return i;
  }
  return kRowCount;
}

// The row of a parameter id; nullptr when the id is no look parameter.
constexpr const LookParameterRow* find(int id) {
  const size_t index = indexOf(id);
  return index == kRowCount ? nullptr : &kRows[index];
}

// The row of a parameter a control edits: an id that is no look parameter,
// or one the core derives, fails to compile where it is looked up at
// compile time.
consteval const LookParameterRow* editableRow(int id) {
  const size_t index = indexOf(id);
  if (index == kRowCount || kRows[index].group != kLook || kRows[index].readOnly) {
    throw "not an editable look parameter";
  }
  return &kRows[index];
}

// The ids of the rows that take a place of `slot`, by place.
template <size_t kCount>
constexpr std::array<int, kCount> idsBySlot(int LookParameterRow::*slot) {
  std::array<int, kCount> ids{};
  for (const LookParameterRow& row : kRows) {
    if (row.*slot >= 0) ids[static_cast<size_t>(row.*slot)] = row.id;
  }
  return ids;
}

// Every place of `slot` from 0 to kCount - 1 is taken exactly once.
template <size_t kCount>
constexpr bool slotsAreDense(int LookParameterRow::*slot) {
  std::array<int, kCount> uses{};
  for (const LookParameterRow& row : kRows) {
    if (row.*slot < 0) continue;
    if (static_cast<size_t>(row.*slot) >= kCount) return false;
    ++uses[static_cast<size_t>(row.*slot)];
  }
  for (int use : uses) {
    if (use != 1) return false;
  }
  return true;
}

constexpr bool inHistory(const LookParameterRow& row) { return row.historySlot >= 0; }

// The values a look-history snapshot keeps, and the parameter id of each
// slot.
inline constexpr size_t kHistoryCount = countIf(inHistory);

constexpr std::array<unsigned, kHistoryCount> historyIds() {
  std::array<unsigned, kHistoryCount> ids{};
  const std::array<int, kHistoryCount> slots = idsBySlot<kHistoryCount>(&LookParameterRow::historySlot);
  for (size_t i = 0; i < kHistoryCount; ++i) ids[i] = static_cast<unsigned>(slots[i]);
  return ids;
}
static_assert(slotsAreDense<kHistoryCount>(&LookParameterRow::historySlot),
              "look-history slots must run from 0 without gaps or doubles");

constexpr bool inRecord(const LookParameterRow& row) { return row.recordSlot >= 0; }

// The values of the video parameters' record, and the parameter id of each
// place.
inline constexpr size_t kRecordCount = countIf(inRecord);

constexpr std::array<int, kRecordCount> recordIds() { return idsBySlot<kRecordCount>(&LookParameterRow::recordSlot); }
static_assert(slotsAreDense<kRecordCount>(&LookParameterRow::recordSlot),
              "video record slots must run from 0 without gaps or doubles");

// The record carries the whole video look: what a user 3D LUT sets back to
// neutral, it restores.
constexpr bool videoRowsAreRecorded() {
  for (const LookParameterRow& row : kRows) {
    const bool video = row.part == LookPart::kVideoLook || row.part == LookPart::kVideoCurve;
    if (video != inRecord(row)) return false;
  }
  return true;
}
static_assert(videoRowsAreRecorded(), "every video-look row, and only those, needs a video record slot");

// A triple's red is followed by its green and blue, row by row and slot by
// slot: the history sets the three as one edit.
constexpr bool triplesAreAdjacent() {
  for (size_t i = 0; i < kRowCount; ++i) {
    if (kRows[i].channel != 0) continue;
    for (size_t c = 1; c < 3; ++c) {
      if (i + c >= kRowCount) return false;
      const LookParameterRow& next = kRows[i + c];
      if (next.channel != static_cast<int>(c) || next.part != kRows[i].part || next.effect != kRows[i].effect ||
          next.videoEffect != kRows[i].videoEffect) {
        return false;
      }
      if (inHistory(kRows[i]) && next.historySlot != kRows[i].historySlot + static_cast<int>(c)) return false;
    }
  }
  return true;
}
static_assert(triplesAreAdjacent(), "a triple's rows and history slots must follow each other");

// The ids of the triple whose red row has `redId`.
constexpr std::array<unsigned, 3> tripleIds(int redId) {
  const size_t first = indexOf(redId);
  if (first == kRowCount || kRows[first].channel != 0) throw "not the red row of a triple";
  return {static_cast<unsigned>(kRows[first].id), static_cast<unsigned>(kRows[first + 1].id),
          static_cast<unsigned>(kRows[first + 2].id)};
}

// The effects that act on one channel: a new video effect is named here by
// the compiler as well.
constexpr bool actsOnChannel(VideoEffect effect) {
  switch (effect) {
    case VideoEffect::kChannelSlope:
    case VideoEffect::kChannelGamma:
    case VideoEffect::kChannelPedestal:
      return true;
    case VideoEffect::kToneMap:
    case VideoEffect::kSaturation:
    case VideoEffect::kGamma:
    case VideoEffect::kHueSaturation:
      return false;
  }
  return false;
}

constexpr bool actsOnChannel(const LookParameterRow& row) {
  if (row.videoEffect) return actsOnChannel(*row.videoEffect);
  return row.effect == LookEffect::kCdlSlope || row.effect == LookEffect::kCdlOffset ||
         row.effect == LookEffect::kCdlPower;
}

// The rows the video function holds value by value: every video effect but
// the tone map, whose two values are set together.
constexpr bool setsVideoValue(const LookParameterRow& row) {
  return row.videoEffect.has_value() && *row.videoEffect != VideoEffect::kToneMap;
}

// The video rows, and only those, have a video effect; a per-channel effect
// names its channel, a hue saturation its knot, and only the derived rows
// shape nothing: the maths reads these columns.
constexpr bool effectsFitRows() {
  std::array<int, 6> knotUses{};
  for (const LookParameterRow& row : kRows) {
    const bool video = row.part == LookPart::kVideoLook || row.part == LookPart::kVideoCurve;
    if ((row.effect == LookEffect::kNone) != (row.part == LookPart::kNormalisation)) return false;
    if ((row.effect == LookEffect::kVideo) != video || video != row.videoEffect.has_value()) return false;
    if (actsOnChannel(row) != (row.channel >= 0 && row.channel < 3)) return false;
    if (row.videoEffect != VideoEffect::kHueSaturation) {
      if (row.hueKnot != -1) return false;
      continue;
    }
    if (row.hueKnot < 0 || row.hueKnot >= static_cast<int>(knotUses.size())) return false;
    ++knotUses[static_cast<size_t>(row.hueKnot)];
  }
  for (int use : knotUses) {
    if (use > 1) return false;
  }
  return true;
}
static_assert(effectsFitRows(), "a row's effect does not match its channel, knot or part");

// The rows the video function holds value by value, in table order.
inline constexpr size_t kVideoValueCount = countIf(setsVideoValue);

constexpr std::array<const LookParameterRow*, kVideoValueCount> videoValueRows() {
  std::array<const LookParameterRow*, kVideoValueCount> rows{};
  size_t next = 0;
  for (const LookParameterRow& row : kRows) {
    if (setsVideoValue(row)) rows[next++] = &row;
  }
  return rows;
}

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

}  // namespace LookParameterTable

// The look pipeline's rows as the core's parameters, in table order.
inline void appendLookParameterRows(std::vector<Parameter>& p) {
  for (const LookParameterRow& row : LookParameterTable::kRows) {
    p.push_back(parameterRow(row.id, row.defaultValue, row.minValue, row.maxValue, row.group, row.readOnly));
  }
}

}  // namespace CameraImageCore
