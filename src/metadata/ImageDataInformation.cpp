/*
 * Turns the image data section into rows and offers the text forms of its codes and rectangles.
 * imageDataInformationToEntries walks the section through a SectionEntryWriter, naming fields by
 * their offset in the whole header. Rectangles take a detour through a temporary group, because
 * their hex texts are attached by row name. The rectangle functions work on plain 16-byte pointers
 * and can serve other records of that layout.
 */
#include "metadata/ImageDataInformation.h"

#include <boost/algorithm/string/predicate.hpp>

#include "base/ByteOrder.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

constexpr int kRectangleSize = 16;
// Word positions in the stored rectangle, which differ from the row order. The height of the
// active image, for example, is word 3, so it lies at 36 + 4 * 3 = 48 in the header.
enum RectangleWord { kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3 };

uint32_t rectangleWord(const uint8_t* rectangle, int word) { return Kova::loadLittle32(rectangle + 4 * word); }

// The unset test covers the whole rectangle, so the four rows turn to "--" together.
std::string rectangleValue(const uint8_t* rectangle, int word) {
  return isValidBytes(rectangle, kRectangleSize) ? uint32ToText(rectangleWord(rectangle, word)) : "--";
}

// Builds the rows in a group of their own, since addRectangleHexAttributes searches a group by row
// name, and then copies them behind the rows already written. The title stays with the temporary
// group and does not reach the output.
void addRectangle(SectionEntryWriter& out, const char* title, const char* base, int at) {
  MetaDataGroup group(title);
  rectangleToEntries(base, out.field(at), group.entries);
  if (out.hex()) addRectangleHexAttributes(base, out.field(at), group);
  out.rows().insert(out.rows().end(), group.entries.begin(), group.entries.end());
}

// A signed 16-bit offset; the unset field 0xFFFF is -1 and reads "--".
void readoutRow(SectionEntryWriter& out, const char* name, int at) {
  const auto offset = static_cast<int16_t>(out.u16(at));
  // Widening keeps the sign, so the hex text shows 32 bits: the stored 0xFFFE is -2 and becomes
  // 0xFFFFFFFE.
  const auto widened = static_cast<uint32_t>(int32_t{offset});
  out.row(name, offset == -1 ? "--" : formatString("%d", offset), "", hexText32(widened));
}

}  // namespace

void imageDataInformationToEntries(const ImageDataInformation& section, std::vector<MetaDataEntry>& entries, bool hex) {
  SectionEntryWriter out(section.bytes, ImageDataInformation::kOffset, entries, hex);
  out.validRow("Valid ImageDataInformation");
  out.wordRow("Image Width", 20, uint32ToText(out.u32(20)), "px");
  out.wordRow("Image Height", 24, uint32ToText(out.u32(24)), "px");
  out.wordRow("RAW Data Type", 28, rawDataTypeToText(out.u32(28)));
  out.wordRow("RAW Data Space", 32, rawDataSpaceToText(out.u32(32)));
  addRectangle(out, "ActImg", "Active Image", 36);
  addRectangle(out, "FullImg", "Full Image", 52);
  out.wordRow("Image Data Offset", 68, uint32ToText(out.u32(68)));
  out.wordRow("Image Data Size", 72, uint32ToText(out.u32(72)));
  readoutRow(out, "Sensor Readout Offset Horizontal", 76);
  readoutRow(out, "Sensor Readout Offset Vertical", 78);
}

std::string rawDataTypeToText(const uint32_t& word) {
  switch (word) {
    case 1: return "12 bit";
    case 2: return "12 bit in 16 bit words LSB aligned";
    case 4: return "16 bit words";
    case 66: return "12 bit reverse";
    case 0xFFFFFFFFu: return "--";
    default: return "unknown";
  }
}

std::string rawDataSpaceToText(const uint32_t& word) {
  switch (word) {
    case 0: return "linear";
    case 1: return "VESTA transport LUT";
    case 0xFFFFFFFFu: return "--";
    default: return "unknown";
  }
}

// "unknown" maps to 2, a code that rawDataSpaceToText reads as "unknown" again; a code such as 7
// therefore comes back as 2. Since unmatched text gives 0, a caller cannot tell it from "linear".
uint32_t rawDataSpaceFromText(const std::string& text) {
  static constexpr std::pair<const char*, uint32_t> kSpaces[] = {
      {"linear", 0}, {"VESTA transport LUT", 1}, {"unknown", 2}, {"--", 0xFFFFFFFFu}};
  for (const auto& [name, word] : kSpaces)
    if (boost::algorithm::iequals(text, name)) return word;
  return 0;
}

// The rows start with empty attributes; addRectangleHexAttributes can fill them later if it gets
// the same base name.
void rectangleToEntries(const std::string& baseName, const uint8_t* rectangle, std::vector<MetaDataEntry>& entries) {
  entries.emplace_back(baseName + " Width", rectangleValue(rectangle, kWidth), "px", "", MetaDataEntry::Attributes{});
  entries.emplace_back(baseName + " Height", rectangleValue(rectangle, kHeight), "px", "", MetaDataEntry::Attributes{});
  entries.emplace_back(baseName + " Top", rectangleValue(rectangle, kTop), "", "", MetaDataEntry::Attributes{});
  entries.emplace_back(baseName + " Left", rectangleValue(rectangle, kLeft), "", "", MetaDataEntry::Attributes{});
}

void addRectangleHexAttributes(const std::string& baseName, const uint8_t* rectangle, MetaDataGroup& group) {
  static constexpr std::pair<const char*, int> kSuffixes[] = {
      {" Top", kTop}, {" Left", kLeft}, {" Width", kWidth}, {" Height", kHeight}};
  for (const auto& [suffix, word] : kSuffixes) {
    const int index = group.indexOf(baseName + suffix);
    // The raw word is shown even for an unset rectangle, and emplace leaves an existing "Hex" as
    // it is.
    if (index >= 0) group.entries[index].attributes.emplace("Hex", hexText32(rectangleWord(rectangle, word)));
  }
}

// Top comes before left, unlike in storage, and the text ends with a space: "TopLeft: 0|8 Width x
// Height= 3840 x 2160 px ".
std::string rectangleToText(const uint8_t* rectangle) {
  if (!isValidBytes(rectangle, kRectangleSize)) return "--";
  return "TopLeft: " + uint32ToText(rectangleWord(rectangle, kTop)) + "|" + uint32ToText(rectangleWord(rectangle, kLeft)) +
         " Width x Height= " + uint32ToText(rectangleWord(rectangle, kWidth)) + " x " +
         uint32ToText(rectangleWord(rectangle, kHeight)) + " px ";
}

}  // namespace KovaRawMeta
