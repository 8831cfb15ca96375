#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;

namespace KovaRawMeta {

// Appends the rows of one header section to a caller's list. Fields are
// addressed by their offset in the whole header; every row value passes
// through displayText, and with hex on a row made from a field carries the
// field's stored bytes as its "Hex" attribute.
class SectionEntryWriter {
 public:
  SectionEntryWriter(const uint8_t* section, int sectionOffset, std::vector<MetaDataEntry>& entries, bool hex);

  uint8_t u8(int at) const;
  uint16_t u16(int at) const;
  uint32_t u32(int at) const;
  int32_t i32(int at) const { return static_cast<int32_t>(u32(at)); }
  float f32(int at) const;
  const uint8_t* field(int at) const { return section + (at - sectionOffset); }

  // Rows whose "Hex" attribute is the field at `at` by its width.
  void byteRow(const std::string& name, int at, const std::string& value, const std::string& unit = "");
  void halfRow(const std::string& name, int at, const std::string& value, const std::string& unit = "");
  void wordRow(const std::string& name, int at, const std::string& value, const std::string& unit = "");
  void floatRow(const std::string& name, int at, const std::string& value, const std::string& unit = "");
  void bytesRow(const std::string& name, int at, int size, const std::string& value, const std::string& unit = "");
  // A fixed-size text field by the header's text rule.
  void textRow(const std::string& name, int at, int size);
  // The section's valid word: unsigned decimal in "bytes".
  void validRow(const std::string& name);
  // A row with a "Hex" text of the caller's making.
  void row(const std::string& name, const std::string& value, const std::string& unit, const std::string& hex);
  // A row that no field stands behind.
  void constantRow(const std::string& name, const std::string& value, const std::string& unit = "");

  bool hex() const { return hexOn; }
  std::vector<MetaDataEntry>& rows() { return entries; }

 private:
  const uint8_t* section;
  int sectionOffset;
  std::vector<MetaDataEntry>& entries;
  bool hexOn;
};

}  // namespace KovaRawMeta
