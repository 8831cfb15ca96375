/*
 * Builds a metadata row from its five parts and prints it as text, with attributes in key order
 * because they sit in a std::map.
 */
#include "metadata/MetaDataEntry.h"

#include <ostream>

MetaDataEntry::MetaDataEntry(const std::string& name, const std::string& value, const std::string& overrideValue,
                             const std::string& unit, const Attributes& attributes)
    : name(name), value(value), overrideValue(overrideValue), unit(unit), attributes(attributes) {}

std::ostream& operator<<(std::ostream& out, const MetaDataEntry& entry) {
  // The blank before the unit is written even when the unit is empty.
  out << entry.name << ": " << entry.value << " " << entry.unit;
  if (!entry.overrideValue.empty()) out << " Override:" << entry.overrideValue;
  out << std::endl;
  for (const auto& [key, text] : entry.attributes) out << "        " << key << ": " << text << std::endl;
  return out;
}
