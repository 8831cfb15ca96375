/*
 * Converts the text values of clip keys into binary header fields, in little-endian order for the
 * numbers. Each function parses one kind of value and writes straight into the caller's field,
 * which must have room for the width written. Text that holds no number mostly becomes 0, while
 * storeLensSerial leaves the field untouched.
 */
#include "clips/qtmeta/KeyConversions.h"

#include "base/ByteOrder.h"
#include "clips/qtmeta/ProjectRate.h"
#include "metadata/HeaderFormatters.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

namespace KeyConversions {

namespace {

void storeLittleEndian(unsigned char* field, uint64_t value, int width) {
  Kova::storeLittleBytes(field, value, static_cast<unsigned>(width));
}

int64_t atoiValue(const std::string& value) {
  // Reads leading digits, so "12abc" gives 12 and "abc" gives 0; the cast keeps the low 32 bits.
  return static_cast<int32_t>(std::strtoll(value.c_str(), nullptr, 10));
}

}  // namespace

void storeDecimal(const std::string& value, unsigned char* field, int width) {
  storeLittleEndian(field, static_cast<uint64_t>(atoiValue(value)), width);
}

void storeProjectRate(const std::string& value, unsigned char* field) {
  // Text that is not recognised as a project rate is stored as a plain whole number.
  if (const std::optional<uint32_t> rate = Clips::readProjectRate(value)) {
    storeLittleEndian(field, *rate, 4);
  } else {
    storeDecimal(value, field, 4);
  }
}

void storeReal(const std::string& value, unsigned char* field) {
  // A fixed "C" locale, created once, keeps the point in "23.976" a decimal point whatever locale
  // the process has set.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const auto number = static_cast<float>(strtod_l(value.c_str(), nullptr, cLocale));
  std::memcpy(field, &number, 4);
}

void storeAutoBase(const std::string& value, unsigned char* field, int width) {
  // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10.
  storeLittleEndian(field, std::strtoul(value.c_str(), nullptr, 0), width);
}

void storeText(const std::string& value, unsigned char* field, int n) {
  // Shorter text is padded with NULs to n bytes; text of n bytes or more leaves no terminator.
  std::strncpy(reinterpret_cast<char*>(field), value.c_str(), static_cast<size_t>(n));
}

void storeFourCharCode(const std::string& value, unsigned char* field) {
  storeLittleEndian(field, KovaRawMeta::fourCharCodeFromText(value), 4);
}

void storeCharCode(const std::string& value, unsigned char* field) {
  storeLittleEndian(field, KovaRawMeta::charCodeFromText(value), 4);
}

void storeLogFlag(const std::string& value, unsigned char* field) {
  storeLittleEndian(field, value == "NACRE" ? 2 : 0, 4);
}

void storeOnFlag(const std::string& value, unsigned char* field) {
  std::string text = boost::algorithm::trim_copy(value);
  boost::algorithm::to_upper(text);
  storeLittleEndian(field, text == "ON" ? 1 : 0, 4);
}

void storeBit0(const std::string& value, unsigned char* field) {
  // Bits 1 to 7 keep what the field held before.
  field[0] = static_cast<unsigned char>((field[0] & ~1u) | (static_cast<uint64_t>(atoiValue(value)) & 1u));
}

void storeShutterAngle(const std::string& value, unsigned char* field, bool inHundredths) {
  // With inHundredths, "180" is stored as 18000.
  const int64_t angle = atoiValue(value) * (inHundredths ? 100 : 1);
  storeLittleEndian(field, static_cast<uint64_t>(angle), 4);
}

void storeLensSerial(const std::string& value, unsigned char* field) {
  // Nothing is written for an empty, zero or unreadable serial, so the field keeps its earlier
  // bytes.
  if (value.empty() || value == "0") return;
  std::istringstream in(value);
  uint32_t serial = 0;
  if (!(in >> serial)) return;
  storeLittleEndian(field, serial, 4);
}

void storeClipName(const std::string& value, unsigned char* field) {
  // Removes every ".mov" in the name, not just one at the end, and matches lower case only.
  storeText(boost::algorithm::erase_all_copy(value, ".mov"), field, 24);
}

}  // namespace KeyConversions
