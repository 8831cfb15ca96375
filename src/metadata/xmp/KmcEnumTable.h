#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kmc {

// The texts of one enumerated container field and the header values they
// stand for. Several texts may share a value (the decoder's text and the
// ones other writers use); decoding gives the first text listed for it.
class EnumTable {
 public:
  EnumTable(std::initializer_list<std::pair<uint32_t, const char*>> pairs);

  // The decoding text of value, or null.
  const std::string* textOf(uint32_t value) const;
  // The value of text (exact comparison). Otherwise appends the invalid-value
  // message with every text of the table and returns false.
  bool lookupValue(const std::string& text, uint32_t& value, const std::string& label,
                   std::vector<std::string>& messages) const;

 private:
  std::map<uint32_t, std::string> valueToText;
  std::map<std::string, uint32_t> textToValue;
};

// "The string value `text' is not ..." by the number of valid texts.
std::string invalidValueMessage(const std::string& text, const std::vector<std::string>& validTexts,
                                const std::string& label);
// Each text between a backtick and an apostrophe, without separators.
std::string quotedValueList(const std::vector<std::string>& texts);

// The tables the header decoder and encoder share.
namespace EnumTables {
const EnumTable& colorOrder();
const EnumTable& channelInfo();
const EnumTable& cdlMode();
const EnumTable& imageOrientation();
const EnumTable& ldsLagType();
const EnumTable& lookLutMode();
const EnumTable& masterSlave();
const EnumTable& ndFilterType();
const EnumTable& noiseReductionMode();
const EnumTable& rawEncoderLagType();
const EnumTable& targetColorSpace();
}  // namespace EnumTables

}  // namespace Kmc
