/*
 * Builds display rows from the fields of one header section. The typed row functions load a field
 * for its hex text and hand it to row, which cleans the value through displayText and appends the
 * entry. The writer keeps only a pointer to the section and a reference to the list, so both must
 * outlive it. Offsets are not checked: each must lie inside the section, at sectionOffset or
 * above.
 */
#include "metadata/SectionEntryWriter.h"

#include <cstring>

#include "base/ByteOrder.h"
#include "metadata/DisplayText.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/MetaDataEntry.h"

namespace KovaRawMeta {

SectionEntryWriter::SectionEntryWriter(const uint8_t* section, int sectionOffset, std::vector<MetaDataEntry>& entries,
                                       bool hex)
    : section(section), sectionOffset(sectionOffset), entries(entries), hexOn(hex) {}

uint8_t SectionEntryWriter::u8(int at) const { return *field(at); }

uint16_t SectionEntryWriter::u16(int at) const { return Kova::loadLittle16(field(at)); }

uint32_t SectionEntryWriter::u32(int at) const { return Kova::loadLittle32(field(at)); }

// The bits are loaded as a little-endian word and then copied into the float, so the result does
// not depend on the host's byte order.
float SectionEntryWriter::f32(int at) const {
  const uint32_t bits = u32(at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void SectionEntryWriter::byteRow(const std::string& name, int at, const std::string& value, const std::string& unit) {
  row(name, value, unit, hexText8(u8(at)));
}

void SectionEntryWriter::halfRow(const std::string& name, int at, const std::string& value, const std::string& unit) {
  row(name, value, unit, hexText16(u16(at)));
}

void SectionEntryWriter::wordRow(const std::string& name, int at, const std::string& value, const std::string& unit) {
  row(name, value, unit, hexText32(u32(at)));
}

void SectionEntryWriter::floatRow(const std::string& name, int at, const std::string& value, const std::string& unit) {
  row(name, value, unit, hexTextFloat(f32(at)));
}

void SectionEntryWriter::bytesRow(const std::string& name, int at, int size, const std::string& value,
                                  const std::string& unit) {
  // Hex text for a whole block is built only when it will be used; row would drop it otherwise.
  row(name, value, unit, hexOn ? hexBytesText(field(at), size) : std::string());
}

// The value stops where the text does, but the hex covers all size bytes, including those behind a
// NUL.
void SectionEntryWriter::textRow(const std::string& name, int at, int size) {
  bytesRow(name, at, size, fieldText(field(at), size));
}

void SectionEntryWriter::validRow(const std::string& name) {
  // The valid word is the section's first, so its header offset is sectionOffset.
  wordRow(name, sectionOffset, uint32ToText(u32(sectionOffset)), "bytes");
}

void SectionEntryWriter::row(const std::string& name, const std::string& value, const std::string& unit,
                             const std::string& hex) {
  MetaDataEntry::Attributes attributes;
  if (hexOn) attributes.emplace("Hex", hex);
  entries.emplace_back(name, displayText(value), "", unit, attributes);
}

// Stores the value as given, without displayText, and adds no hex attribute even when hex is on.
void SectionEntryWriter::constantRow(const std::string& name, const std::string& value, const std::string& unit) {
  entries.emplace_back(name, value, "", unit, MetaDataEntry::Attributes{});
}

}  // namespace KovaRawMeta
