#pragma once

#include <iosfwd>
#include <map>
#include <string>

// One displayed metadata row. Every reader of headers and clip metadata makes
// them; the metadata panel shows them. Attributes hold extra forms and tags of
// the row ("Hex", "QTKEY", "VESTA_SUPPORT", "KORIN_SUPPORT").
class MetaDataEntry {
 public:
  using Attributes = std::map<std::string, std::string>;

  MetaDataEntry(const std::string& name, const std::string& value, const std::string& overrideValue,
                const std::string& unit, const Attributes& attributes);

  std::string name;
  std::string value;
  // Shown after the value, e.g. a reference header's differing value.
  std::string overrideValue;
  std::string unit;
  Attributes attributes;
};

// "name: value unit", " Override:text" when there is one, then one line per
// attribute indented by eight blanks.
std::ostream& operator<<(std::ostream& out, const MetaDataEntry& entry);
