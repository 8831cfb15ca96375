/*
 * Translates between the numeric values of enumerated header fields and their texts. One list of
 * pairs fills two maps, one searched by value when a header is decoded, the other by text for the
 * opposite direction. A text that is not found ends in a message built from the texts the table
 * does hold. The tables themselves are function-local statics: built on the first call, then
 * shared by reference and not changed again.
 */
#include "metadata/xmp/KmcEnumTable.h"

namespace Kmc {

// emplace leaves an existing key alone, so the order of the pairs matters: the first text listed
// for a value is the one textOf gives, while further texts for it still find their way back to the
// value.
EnumTable::EnumTable(std::initializer_list<std::pair<uint32_t, const char*>> pairs) {
  for (const auto& [value, text] : pairs) {
    valueToText.emplace(value, text);
    textToValue.emplace(text, value);
  }
}

// The pointer leads into the table's own map. It stays good as long as the table lives, and the
// caller must not free it.
const std::string* EnumTable::textOf(uint32_t value) const {
  const auto found = valueToText.find(value);
  return found == valueToText.end() ? nullptr : &found->second;
}

// On a miss value keeps what the caller had in it, so the result has to be tested before value is
// used.
bool EnumTable::lookupValue(const std::string& text, uint32_t& value, const std::string& label,
                            std::vector<std::string>& messages) const {
  const auto found = textToValue.find(text);
  if (found != textToValue.end()) {
    value = found->second;
    return true;
  }
  // Walking the map gives the texts in sorted order, not in the order in which the table lists
  // them.
  std::vector<std::string> texts;
  for (const auto& pair : textToValue) texts.push_back(pair.first);
  messages.push_back(invalidValueMessage(text, texts, label));
  return false;
}

std::string invalidValueMessage(const std::string& text, const std::vector<std::string>& validTexts,
                                const std::string& label) {
  const std::string start = "The string value `" + text;
  switch (validTexts.size()) {
    case 0: return start + "' is not in the (empty) list of valid " + label + " values";
    case 1: return start + "' is not equal to the sole valid " + label + " value, `" + validTexts[0] + "'";
    case 2: return start + "' is not equal to either of the valid values (" + quotedValueList(validTexts) + ") for " + label;
    default:
      return start + "' is not equal to any of the valid values (" + quotedValueList(validTexts) + ") for " + label;
  }
}

// OFF and ON come out as `OFF'`ON', the quotes alone marking where one text ends.
std::string quotedValueList(const std::vector<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += "`" + text + "'";
  return list;
}

namespace EnumTables {

// Each value is its text in ASCII, first letter in the highest byte: 0x47 0x52 0x42 0x47 is G R B
// G.
const EnumTable& colorOrder() {
  static const EnumTable table{
      {0x47524247, "GRBG"}, {0x47425247, "GBRG"}, {0x42474752, "BGGR"}, {0x52474742, "RGGB"}};
  return table;
}

const EnumTable& channelInfo() {
  static const EnumTable table{{0, "SINGLE"}, {1, "LEFT"}, {2, "RIGHT"}, {3, "MULTI"}};
  return table;
}

const EnumTable& cdlMode() {
  static const EnumTable table{{0, "No Look"}, {1, "Vesta Look Video"}, {2, "CDL Video"}, {3, "CDL Nacre"}};
  return table;
}

// The values have gaps. For 2, say, textOf gives null, which the header decoder reports without
// stopping.
const EnumTable& imageOrientation() {
  static const EnumTable table{{0, "No flip"},
                               {1, "H flip in camera"},
                               {3, "H+V flip for generated ProRes files"},
                               {8, "V flip by reader"},
                               {9, "H flip in camera and V flip by reader"},
                               {12, "H+V flip by reader"}};
  return table;
}

const EnumTable& ldsLagType() {
  static const EnumTable table{{0, "NONE"}, {1, "CONSTANT"}};
  return table;
}

const EnumTable& lookLutMode() {
  static const EnumTable table{{0, "No Look LUT"}, {1, "Monochromatic Look LUT"}, {2, "3D Look LUT"}};
  return table;
}

// The decoder's texts first; the mixed-case ones are what other writers use.
const EnumTable& masterSlave() {
  // Value 1 decodes to MASTER because that pair comes first, yet MASTER and Master both look up to
  // 1.
  static const EnumTable table{{0, "OFF"}, {1, "MASTER"}, {2, "SLAVE"},
                               {0, "Independent"}, {1, "Master"}, {2, "Slave"}};
  return table;
}

const EnumTable& ndFilterType() {
  static const EnumTable table{{0, "No filter"},    {1, "ND 1.4 Rev A"}, {2, "ND 0.6 Rev A"},
                               {3, "ND 1.2 Rev A"}, {4, "ND 2.1 Rev A"}, {5, "ND 1.8 Rev A"}};
  return table;
}

const EnumTable& noiseReductionMode() {
  static const EnumTable table{{0, "OFF"}, {1, "ON"}};
  return table;
}

const EnumTable& rawEncoderLagType() {
  static const EnumTable table{{0, "NONE"}, {1, "CONSTANT"}};
  return table;
}

const EnumTable& targetColorSpace() {
  static const EnumTable table{{0, "REC-709"},     {1, "P3-DCI"},       {2, "NacreWGam"},
                               {3, "LinNative"},   {4, "NacreFilm"},    {5, "NacreNative"},
                               {6, "REC-2100-PQ"}, {7, "REC-2100-HLG"}, {0x30323032, "REC-2020"}};
  return table;
}

}  // namespace EnumTables

}  // namespace Kmc
