/*
 * Lists the frameline section as rows: a few section fields, then eight rows for each frame line.
 * Each frame line is built in its own group so that, when hex is asked for, the raw bytes can be
 * attached to rows found by name. The finished group is then appended to the caller's list.
 */
#include "metadata/FramelineInformation.h"

#include <cstdint>

#include "base/ByteOrder.h"
#include "metadata/DisplayText.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/SectionEntryWriter.h"

namespace KovaRawMeta {

namespace {

// 4 bytes of type, 32 of name and six 16-bit numbers from offset 36 on make 48.
constexpr int kFrameLineSize = 48;
constexpr int kNameSize = 32;
constexpr const char* kFrameLines[6] = {"Frame Line 1A", "Frame Line 1B", "Frame Line 1C",
                                        "Frame Line 2A", "Frame Line 2B", "Frame Line 2C"};
constexpr int kFirstFrameLineAt = 2192;
// The order here must match the values and hexes arrays below, which are paired with it by index.
constexpr const char* kFramelineSuffixes[8] = {" Type", " Name", " Left", " Top", " Width", " Height", " H Hint", " V Hint"};

uint16_t half(const uint8_t* b) { return Kova::loadLittle16(b); }

// Every type other than 1 and 2 reads "Inactive", an unset word included.
std::string typeText(const uint8_t* rectangle) {
  const uint32_t type = Kova::loadLittle32(rectangle);
  return type == 1 ? "Master" : type == 2 ? "Aux" : "Inactive";
}

// Judges a hint against the size along its axis; the order of tests matters, as 0 is "Invisible"
// even for a size of 0. For a size of 1920, 1920 and 65535 are "Full", 500 is "Partial", and 960
// is "Unknown" because it is not below the half.
std::string hintText(uint16_t hint, uint16_t size) {
  if (hint == 0) return "Invisible";
  if (hint == size || hint == 0xFFFF) return "Full";
  if (hint < size / 2) return "Partial";
  return "Unknown";
}

}  // namespace

void framelineInformationToEntries(const FramelineInformation& section, std::vector<MetaDataEntry>& entries, bool hex) {
  SectionEntryWriter out(section.bytes, FramelineInformation::kOffset, entries, hex);
  out.validRow("Valid FramelineInformation");
  out.wordRow("Frameline Version", 2124, uint32ToText(out.u32(2124)));
  out.textRow("Frame Line File 1", 2128, kNameSize);
  out.textRow("Frame Line File 2", 2160, kNameSize);
  for (int i = 0; i < 6; ++i) {
    // The lines follow each other, so the third (i = 2) starts at 2192 + 96 = 2288.
    const uint8_t* rectangle = out.field(kFirstFrameLineAt + kFrameLineSize * i);
    MetaDataGroup group(kFrameLines[i]);
    frameLineToEntries(kFrameLines[i], rectangle, group.entries);
    if (hex) addFrameLineHexAttributes(kFrameLines[i], rectangle, group);
    entries.insert(entries.end(), group.entries.begin(), group.entries.end());
  }
}

void frameLineToEntries(const std::string& baseName, const uint8_t* rectangle, std::vector<MetaDataEntry>& entries) {
  // Read ahead of the table because the two hints are judged against them.
  const uint16_t width = half(rectangle + 40);
  const uint16_t height = half(rectangle + 42);
  const std::string values[8] = {typeText(rectangle),
                                 fieldText(rectangle + 4, kNameSize),
                                 uint16ToText(half(rectangle + 36)),
                                 uint16ToText(half(rectangle + 38)),
                                 uint16ToText(width),
                                 uint16ToText(height),
                                 hintText(half(rectangle + 44), width),
                                 hintText(half(rectangle + 46), height)};
  for (int i = 0; i < 8; ++i) entries.emplace_back(baseName + kFramelineSuffixes[i], values[i], "", "", MetaDataEntry::Attributes{});
}

void addFrameLineHexAttributes(const std::string& baseName, const uint8_t* rectangle, MetaDataGroup& group) {
  // The name's hex covers all 32 bytes, also those after the NUL where the shown text stops.
  const std::string hexes[8] = {hexBytesText(rectangle, 4),      hexBytesText(rectangle + 4, kNameSize),
                                hexText16(half(rectangle + 36)), hexText16(half(rectangle + 38)),
                                hexText16(half(rectangle + 40)), hexText16(half(rectangle + 42)),
                                hexText16(half(rectangle + 44)), hexText16(half(rectangle + 46))};
  for (int i = 0; i < 8; ++i) {
    const int index = group.indexOf(baseName + kFramelineSuffixes[i]);
    // A row that the group does not hold is skipped.
    if (index >= 0) group.entries[index].attributes.emplace("Hex", hexes[i]);
  }
}

}  // namespace KovaRawMeta
