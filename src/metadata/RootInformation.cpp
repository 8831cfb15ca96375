/*
 * Turns the first words of a file header into four display rows, in a fixed order. Each word is
 * used twice: once as readable text and once, if hex is on, as the raw value of the row's
 * attribute, so an unrecognised word can still be inspected.
 */
#include "metadata/RootInformation.h"

#include "metadata/HeaderFormatters.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataEntry.h"

namespace KovaRawMeta {

namespace {

// "KOVA" as the header stores it, read as a little-endian word.
constexpr uint32_t kMagicWord = 'K' | 'O' << 8 | 'V' << 16 | 'A' << 24;

std::string magicText(uint32_t word) {
  if (!isValidU32(word)) return "--";
  return word == kMagicWord ? "KOVA" : "unknown";
}

// The two known marks are the same four bytes in opposite order. Another valid word gives
// "unknown", and an invalid one "--".
std::string byteOrderText(uint32_t word) {
  if (!isValidU32(word)) return "--";
  if (word == 0x78563412u) return "little endian";
  if (word == 0x12345678u) return "big endian";
  return "unknown";
}

void appendWord(std::vector<MetaDataEntry>& entries, const char* name, const std::string& value, const char* unit,
                uint32_t word, bool hex) {
  MetaDataEntry::Attributes attributes;
  // Without hex the attribute is left out altogether rather than stored empty.
  if (hex) attributes.emplace("Hex", hexText32(word));
  entries.emplace_back(name, value, "", unit, attributes);
}

}  // namespace

void rootInformationToEntries(const KovaFileHeaderV3& header, std::vector<MetaDataEntry>& entries, bool hex) {
  const uint32_t magic = header.u32(HeaderField::kMagic);
  const uint32_t order = header.u32(HeaderField::kByteOrder);
  const uint32_t size = header.u32(HeaderField::kHeaderSize);
  const uint32_t version = header.u32(HeaderField::kVersion);
  appendWord(entries, "Magic Number", magicText(magic), "", magic, hex);
  appendWord(entries, "Byte Order", byteOrderText(order), "", order, hex);
  appendWord(entries, "Header Size", uint32ToText(size), "bytes", size, hex);
  appendWord(entries, "Version Number", uint32ToText(version), "", version, hex);
}

}  // namespace KovaRawMeta
