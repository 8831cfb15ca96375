/*
 * Decodes the image content section into rows and holds the tables that turn its codes into text.
 * imageContentInformationToEntries drives a ContentRows, whose helpers read one field from both
 * the section and a reference section, append the row through SectionEntryWriter and, where the
 * two differ, write the reference's text into that row. An override goes to the last row, so a
 * helper must append before it calls setOverride. The text functions share one signature because
 * word() takes them as function pointers.
 */
#include "metadata/ImageContentInformation.h"

#include <cstring>
#include <utility>

#include "base/ByteOrder.h"
#include "metadata/DisplayText.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

using CodeText = std::pair<uint32_t, const char*>;

// An unset word gives "--" before the table is searched, so no table needs a row for it. Codes
// without a row give the caller's fallback text, whose wording differs from table to table.
template <size_t N>
std::string tableText(uint32_t word, const CodeText (&table)[N], const char* other) {
  if (!isValidU32(word)) return "--";
  for (const CodeText& row : table)
    if (row.first == word) return row.second;
  return other;
}

constexpr CodeText kTargetColorSpaces[] = {{0, "REC-709"},     {1, "P3-DCI"},          {2, "NacreWGam"},
                                           {3, "LinNative"},   {4, "NacreFilm"},       {5, "NacreNative"},
                                           {6, "REC-2100-PQ"}, {7, "REC-2100-HLG"},    {0x30323032, "REC-2020"}};
// The codes add up from single flips: 9 is 1 + 8 and 12 is 4 + 8. Only the sums listed here have a
// text; 5, for example, reads "Unknown".
constexpr CodeText kOrientations[] = {{0, "No flip"},          {1, "H flip in camera"}, {2, "V flip in camera"},
                                      {3, "H+V flip in camera"}, {4, "H flip by reader"}, {8, "V flip by reader"},
                                      {9, "H flip in camera and V flip by reader"},      {12, "H+V flip by reader"}};
constexpr CodeText kNoYes[] = {{0, "no"}, {1, "yes"}};
constexpr CodeText kLookLutModes[] = {{0, "No Look LUT"}, {1, "Monochromatic Look LUT"}, {2, "3D Look LUT"}};
constexpr CodeText kCdlModes[] = {{0, "No Look"}, {1, "Vesta Look Video"}, {2, "CDL Video"}, {3, "CDL Nacre"}};
// Each code spells its own text in ASCII with the first letter in the high byte: 0x42 0x47 0x47
// 0x52 is BGGR.
constexpr CodeText kColorOrders[] = {
    {0x42474752, "BGGR"}, {0x47425247, "GBRG"}, {0x47524247, "GRBG"}, {0x52474742, "RGGB"}};
// The short codes 1, 2 and 4 stand for the data sets of the same row.
constexpr CodeText kColorimetricDataSets[] = {
    {0x01010101, "VESTA DORAVEN/QJ/QV STD"}, {1, "VESTA DORAVEN/QJ/QV STD"}, {2, "VESTA TIK STDI"},
    {0x01030101, "VESTA TIK STDI"},          {4, "VESTA 80 STD"},            {0x01020102, "VESTA 80 STD"},
    {0x01020001, "VESTA 80 PRE"},            {0x01020003, "VESTA JZ PRE"},   {0x01020104, "VESTA JZ STD"},
    {0x10000000, "CAM SPECIFIC"}};

constexpr int kLookNameSize = 32;
constexpr int kTripleSize = 12;

// Takes the offset in the whole header and makes it relative to the section, which starts at 84:
// White Balance at 92 is read from byte 8.
uint32_t wordOf(const ImageContentInformation& s, int at) {
  return Kova::loadLittle32(s.bytes + (at - ImageContentInformation::kOffset));
}

// Loads the word in little-endian order first and then copies its bits, so the result does not
// depend on the host's byte order or on the field's alignment.
float floatOf(const ImageContentInformation& s, int at) {
  const uint32_t bits = wordOf(s, at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// The bit comparison makes two unset fields equal: their all-one bits are a NaN, which no
// arithmetic comparison finds close to itself.
bool nearFloats(float a, float b, float tolerance) {
  return std::memcmp(&a, &b, 4) == 0 || isNear(a, b, tolerance);
}

// Both tests are needed: == accepts 0.0 and -0.0 as equal, and the bit comparison accepts
// identical NaNs.
bool equalFloats(float a, float b) { return a == b || std::memcmp(&a, &b, 4) == 0; }

// Rows of one section, with the reference section at hand for overrides.
class ContentRows {
 public:
  // Keeps references to both sections and to the entries, so all three must outlive this object.
  ContentRows(const ImageContentInformation& s, const ImageContentInformation& r, std::vector<MetaDataEntry>& e,
              bool hex)
      : section(s), reference(r), out(s.bytes, ImageContentInformation::kOffset, e, hex) {}

  void word(const char* name, int at, std::string (*text)(const uint32_t&), const char* unit, bool compared) {
    const uint32_t value = wordOf(section, at);
    const uint32_t other = wordOf(reference, at);
    out.wordRow(name, at, text(value), unit);
    // Compares the raw words, not their texts, so two different codes that both read "unknown"
    // still give an override.
    if (compared && value != other) setOverride(text(other));
  }

  // tolerance 0 compares the floats for equality; no comparison when compared is false.
  void real(const char* name, int at, const char* format, float tolerance, bool compared = true) {
    const float value = floatOf(section, at);
    const float other = floatOf(reference, at);
    out.floatRow(name, at, floatToTextFormat(value, format));
    const bool same = tolerance > 0 ? nearFloats(value, other, tolerance) : equalFloats(value, other);
    // The override uses the row's own format, so a small difference can print as the same number:
    // with "%3.0f", 0.2 and 0.4 both round to 0.
    if (compared && !same) setOverride(floatToTextFormat(other, format));
  }

  void look(int at) {
    const uint8_t* own = section.bytes + (at - ImageContentInformation::kOffset);
    const uint8_t* other = reference.bytes + (at - ImageContentInformation::kOffset);
    out.bytesRow("Look", at, kLookNameSize, fieldText(own, kLookNameSize));
    // All 32 raw bytes count here, whatever the decoded texts show.
    if (std::memcmp(own, other, kLookNameSize) != 0) setOverride(fieldText(other, kLookNameSize));
  }

  // Judges three consecutive floats as one value. If one component is off, all three rows get an
  // override: a slope of 1, 1, 1 against a reference of 1, 1.01, 1 with tolerance 0.001 marks R, G
  // and B.
  void triple(const char* base, int at, float tolerance) {
    float own[3], other[3];
    for (int i = 0; i < 3; ++i) own[i] = floatOf(section, at + 4 * i), other[i] = floatOf(reference, at + 4 * i);
    // An unset triple shows "--" in its three rows and gets no override, even when the reference
    // holds values.
    const bool set = isValidBytes(section.bytes + (at - ImageContentInformation::kOffset), kTripleSize);
    const bool overridden = set && !isNear3(own, other, tolerance);
    static constexpr const char* kComponents[3] = {" R", " G", " B"};
    for (int i = 0; i < 3; ++i) {
      out.floatRow(std::string(base) + kComponents[i], at + 4 * i, set ? floatToText(own[i]) : "--");
      if (overridden) setOverride(floatToText(other[i]));
    }
  }

  // For rows that have no counterpart in the reference, such as the validity row and constant
  // rows.
  SectionEntryWriter& writer() { return out; }

 private:
  // Relies on the caller having just appended its row; called earlier, it would change the row
  // before, or touch an empty vector.
  void setOverride(const std::string& text) { out.rows().back().overrideValue = displayText(text); }

  const ImageContentInformation& section;
  const ImageContentInformation& reference;
  SectionEntryWriter out;
};

// Gives uint32ToText the exact signature that word() expects.
std::string plainWord(const uint32_t& word) { return uint32ToText(word); }

}  // namespace

// The order of the calls is the order of the rows. The reference is a copy owned by this call, so
// it stays alive as long as rows, which only refers to it.
void imageContentInformationToEntries(const ImageContentInformation& section, ImageContentInformation reference,
                                      std::vector<MetaDataEntry>& entries, bool hex) {
  ContentRows rows(section, reference, entries, hex);
  rows.writer().validRow("Valid ImageContentInformation");
  rows.word("Color Processing Version", 88, plainWord, "", true);
  rows.word("White Balance", 92, plainWord, "K", true);
  rows.real("White Balance CC", 96, "%3.0f", 0.0001f);
  rows.real("WB Factor R", 100, "%f", 0.0001f);
  rows.real("WB Factor G", 104, "%f", 0.0001f);
  rows.real("WB Factor B", 108, "%f", 0.0001f);
  rows.word("WB Applied In Camera", 112, wbAppliedInCameraToText, "", false);
  rows.word("Exposure Index ASA", 116, plainWord, "", true);
  rows.word("Black Level", 120, plainWord, "code values", false);
  rows.word("White Level", 124, plainWord, "code values", false);
  rows.real("Color Matrix Desaturation Gain", 176, "%f", 0, false);
  rows.real("Color Matrix Desaturation Offset", 180, "%f", 0, false);
  rows.word("Highlight Desaturation", 184, highlightDesaturationToText, "", false);
  rows.word("Target Color Space", 188, targetColorSpaceToText, "", true);
  rows.word("Sharpness", 192, plainWord, "", true);
  rows.real("Lens Squeeze", 196, "%.3f", 0);
  rows.word("Image Orientation", 200, imageOrientationToText, "", false);
  rows.look(204);
  // Has no field behind it: the look ends at 204 + 32 = 236, where the next row starts.
  rows.writer().constantRow("Look Burned In", "No");
  rows.word("Look LUT Mode", 236, lookLutModeToText, "", true);
  rows.word("Look LUT Offset", 240, plainWord, "bytes", true);
  rows.word("Look LUT Size", 244, plainWord, "bytes", true);
  // The word at 248 has two meanings, chosen by the Color Processing Version. Versions 0 to 4
  // store a checksum there; 5 and above, and an unset version, are read as live grading flags.
  const uint32_t version = wordOf(section, 88);
  if (isValidU32(version) && version <= 4)
    rows.word("Look LUT CRC Checksum", 248, plainWord, "", true);
  else
    rows.word("Look Live Grading Flags", 248, lookLiveGradingToText, "", true);
  rows.real("CDL Saturation", 252, "%f", 0);
  rows.triple("CDL Slope", 256, 0.001f);
  rows.triple("CDL Offset", 268, 0.001f);
  rows.triple("CDL Power", 280, 0.001f);
  // A wider tolerance than for the CDL triples: a difference of 0.05 gives no override here but
  // would give one for the slope.
  rows.triple("Printer Lights", 292, 0.1f);
  rows.word("CDL Mode", 304, cdlModeToText, "", false);
  rows.word("Color Order", 316, colorOrderToText, "", false);
  rows.word("Colorimetric Data Set", 320, colorimetricDataSetToText, "", false);
  rows.word("Colorimetric Data Offset", 324, plainWord, "", false);
  rows.word("Colorimetric Data Size", 328, plainWord, "", false);
  rows.word("Colorimetric Data CRC", 332, plainWord, "", false);
}

std::string targetColorSpaceToText(const uint32_t& word) { return tableText(word, kTargetColorSpaces, "unknown"); }

std::string imageOrientationToText(const uint32_t& word) { return tableText(word, kOrientations, "Unknown"); }

std::string wbAppliedInCameraToText(const uint32_t& word) { return tableText(word, kNoYes, "unknown"); }

std::string highlightDesaturationToText(const uint32_t& word) { return tableText(word, kNoYes, "unknown"); }

std::string lookLutModeToText(const uint32_t& word) { return tableText(word, kLookLutModes, "Unknown"); }

std::string cdlModeToText(const uint32_t& word) { return tableText(word, kCdlModes, "?"); }

// Joins the names of the low three bits and drops the last plus sign: 5 gives "CDL+AUX+" and then
// "CDL+AUX Changed". Higher bits show only when they stand alone: 8 reads "Unknown setting", but 9
// reads "CDL Changed".
std::string lookLiveGradingToText(const uint32_t& word) {
  if (word == 0) return "Unchanged";
  if (!isValidU32(word)) return "--";
  std::string text;
  if (word & 1u) text += "CDL+";
  if (word & 2u) text += "3DLUT+";
  if (word & 4u) text += "AUX+";
  if (text.empty()) return "Unknown setting";
  text.pop_back();
  return text + " Changed";
}

// An unset word reads as "GRBG" here, not as the "--" that tableText would return, so it has to be
// caught first.
std::string colorOrderToText(const uint32_t& word) {
  return isValidU32(word) ? tableText(word, kColorOrders, "?") : "GRBG";
}

std::string colorimetricDataSetToText(const uint32_t& word) { return tableText(word, kColorimetricDataSets, "?"); }

bool isRec709TargetColorSpace(const uint32_t& word) { return word == 0; }

// Covers NacreWGam, NacreFilm and NacreNative of kTargetColorSpaces. LinNative (3) and an unset
// word give false.
bool isLogTargetColorSpace(const uint32_t& word) { return word == 2 || word == 4 || word == 5; }

bool isNear3(const float* a, const float* b, float tolerance) {
  for (int i = 0; i < 3; ++i)
    if (!nearFloats(a[i], b[i], tolerance)) return false;
  return true;
}

// Strips the prefix if present and looks up the rest as a whole, case included: both
// "rec2020.d65.gamma24" and the same name with the prefix give "REC-2020".
std::string colorSpaceFromProAppsName(const std::string& name) {
  static constexpr const char* kPrefix = "com.apple.proapps.colorspace.";
  static constexpr std::pair<const char*, const char*> kNames[] = {
      {"rec1886", "REC-709"},          {"rec2100.d65.pq", "REC-2100-PQ"}, {"rec2100.d65.hlg", "REC-2100-HLG"},
      {"rec2020.d65.gamma24", "REC-2020"}, {"dci.p3.gamma26", "P3-DCI"},  {"p3.dci.gamma26", "P3-DCI"},
      {"dci.d65.gamma26", "P3-D65"},   {"p3.d65.gamma26", "P3-D65"},      {"dci.d60.gamma26", "P3-D60"},
      {"p3.d60.gamma26", "P3-D60"}};
  std::string rest = name;
  const size_t at = rest.find(kPrefix);
  if (at != std::string::npos) rest.erase(at, std::strlen(kPrefix));
  for (const auto& [known, text] : kNames)
    if (rest == known) return text;
  // An unlisted name comes back as it was passed, prefix included, which is why only the copy is
  // cut.
  return name;
}

}  // namespace KovaRawMeta
