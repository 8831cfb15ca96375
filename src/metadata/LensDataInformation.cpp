/*
 * Turns the lens section of the header into display rows and holds the text conversions for its
 * fields. The row function reads raw words through a SectionEntryWriter, converts them and appends
 * the rows in display order. Offsets are those of the whole header, not of the section, which
 * starts at 880. Some rows depend on a second field: the iris on the lens model, the focus
 * distance on the focal length and the ND density on the filter type. Values that can't be shown
 * mostly become "--".
 */
#include "metadata/LensDataInformation.h"

#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

// Indexed by whole stops, so entry 0 is 0.7 and entry 4 is 2.8. irisToText() limits its index to
// 17, the last entry; the two must change together.
constexpr double kFullStops[18] = {0.7, 1, 1.4, 2, 2.8, 4, 5.6, 8, 11, 16, 22, 32, 45, 64, 90, 128, 180, 256};

// Pairs a row name with its header offset. The offsets are spelled out because the display groups
// limits by focus, focal and iris, while the header stores all Lds limits (964 to 974) before the
// motor limits (976 to 986).
struct U16Row {
  const char* name;
  int at;
};

// The raw encoder readings and their limits, in row order.
constexpr U16Row kEncoderRows[] = {
    {"RawEncoderFocus RawLds", 952},  {"RawEncoderFocus RawMotor", 954}, {"RawEncoderFocal RawLds", 956},
    {"RawEncoderFocal RawMotor", 958}, {"RawEncoderIris RawLds", 960},   {"RawEncoderIris RawMotor", 962},
    {"EncoderLimFocusLdsMin", 964},   {"EncoderLimFocusLdsMax", 966},    {"EncoderLimFocusMotorMin", 976},
    {"EncoderLimFocusMotorMax", 978}, {"EncoderLimFocalLdsMin", 968},    {"EncoderLimFocalLdsMax", 970},
    {"EncoderLimFocalMotorMin", 980}, {"EncoderLimFocalMotorMax", 982},  {"EncoderLimIrisLdsMin", 972},
    {"EncoderLimIrisLdsMax", 974},    {"EncoderLimIrisMotorMin", 984},   {"EncoderLimIrisMotorMax", 986}};
// These four are single bytes at consecutive offsets and are read with u8(), although they share
// the row type of the 16-bit readings.
constexpr U16Row kLagRows[] = {
    {"Lds Lag Type", 988}, {"Lds Lag Value", 989}, {"RawEncoderLagType", 990}, {"RawEncoderLagValue", 991}};

}  // namespace

void lensDataInformationToEntries(const LensDataInformation& lens, std::vector<MetaDataEntry>& entries,
                                  const CameraDeviceInformation& cameraDevice, bool hex) {
  SectionEntryWriter out(lens.bytes, LensDataInformation::kOffset, entries, hex);
  const uint32_t iris = out.u32(900);
  // Both iris rows, the stop and the linear value, need data in the lens model field as well as a
  // valid iris word.
  const bool irisShown = hasData(out.field(920), 32) && isValidU32(iris);
  // Type and density are gathered side by side because ndDensityToText() expects the density right
  // after the type.
  const uint16_t ndPair[2] = {out.u16(904), out.u16(906)};

  out.validRow("Valid LensDataInformation");
  out.textRow("Lens Model", 920, 32);
  out.wordRow("Lens Serial Number", 896, uint32ToText(out.u32(896)));
  out.wordRow("Lens Distance Unit", 884, distanceUnitToText(out.u32(884)));
  out.wordRow("Lens Focus Distance", 888, focusDistanceToText(out.u32(888), out.u32(892)),
              distanceUnitToText(out.u32(884)));
  out.wordRow("Lens Focal Length", 892, thousandthsToText(out.u32(892)), "mm");
  out.wordRow("Lens Iris", 900, irisShown ? irisToText(iris) : "--");
  for (const U16Row& row : kEncoderRows) out.halfRow(row.name, row.at, uint16ToText(out.u16(row.at)));
  for (const U16Row& row : kLagRows) out.byteRow(row.name, row.at, uint8ToText(out.u8(row.at)));
  out.wordRow("Lens Linear Iris", 900, irisShown ? formatString("%u", iris) : "--");
  out.halfRow("ND Filter Type", 904, ndFilterToText(ndPair[0], &cameraDevice));
  out.halfRow("ND Filter Density", 906, ndDensityToText(ndPair));
  out.wordRow("UV Filter", 908, filterFlagToText(out.u32(908)));
  out.wordRow("IR Filter", 912, filterFlagToText(out.u32(912)));
  out.wordRow("IR BlackFilter", 916, filterFlagToText(out.u32(916)));
  const uint32_t stabiliser = out.u32(992);
  out.wordRow("EF Lens IS active", 992, !isValidU32(stabiliser) ? "--" : stabiliser == 0 ? "no" : "yes");
}

std::string irisToText(const uint32_t& iris) {
  const auto word = static_cast<int32_t>(iris);
  // The three highest bit patterns are markers, not stops, and are tested before any arithmetic.
  if (word == -1) return "--";
  if (word == -2) return "Iris Closed";
  if (word == -3) return "Iris Near Close";
  // Other negative words are no stop; rounding alone would place them at the first one.
  const int64_t s = int64_t{word} + 50;
  // The added 50 rounds to the nearest tenth. 4600 gives s = 4650, index 4 and tenths 6, so "2.8 +
  // 6/10"; 3960 gives 4010 and so plain "2.8". The largest word accepted is 17949, as 17950 rounds
  // up to index 18. The 64-bit sum keeps large words from overflowing.
  const int64_t index = s / 1000;
  if (word < 0 || index > 17) return formatString("aperture %d out of bounds", word);
  const int tenths = static_cast<int>((s - 1000 * index) / 100);
  if (tenths == 0) return formatString("%.1f", kFullStops[index]);
  return formatString("%.1f + %d/10", kFullStops[index], tenths);
}

std::string focusDistanceToText(const uint32_t& distance, const uint32_t& focalLength) {
  // The focal length decides how the two special distances read: with a valid one, 0 is "--" and
  // an invalid distance is "INF"; without one they are "0.000" and "--". Other distances are
  // thousandths, so 1250 gives "1.250".
  if (distance == 0) return isValidU32(focalLength) ? "--" : "0.000";
  if (!isValidU32(distance)) return isValidU32(focalLength) ? "INF" : "--";
  return formatString("%.3f", distance / 1000.0);
}

std::string ndFilterToText(const uint16_t& type, const CameraDeviceInformation*) {
  static constexpr const char* kTypes[] = {"No Filter",    "ND 1.4 Rev A", "ND 0.6 Rev A",
                                           "ND 1.2 Rev A", "ND 2.1 Rev A", "ND 1.8 Rev A"};
  if (type == 0xFFFF) return "--";
  if (type < 6) return kTypes[type];
  return formatString("Unknown ND Filter Type %d", type);
}

std::string ndDensityToText(const uint16_t* pair) {
  // Type 0 is "No Filter", so its density is not shown whatever the word holds. Otherwise 600
  // gives "0.6".
  if (pair[1] == 0xFFFF || pair[0] == 0) return "--";
  return formatString("%2.1f", pair[1] / 1000.0);
}

// Only 0 and 1 have a meaning here, whereas distanceUnitToText() takes any valid non-zero word as
// "Meter".
std::string filterFlagToText(const uint32_t& word) { return word == 1 ? "yes" : word == 0 ? "no" : "--"; }

std::string distanceUnitToText(const uint32_t& word) { return !isValidU32(word) ? "--" : word == 0 ? "Inch" : "Meter"; }

std::string focusUnitToText(const uint32_t& word) {
  if (word == 0) return "mm";
  if (word == 1) return "in";
  if (!isValidU32(word)) return "--";
  return formatString("(focus unit %d)", static_cast<int32_t>(word));
}

}  // namespace KovaRawMeta
