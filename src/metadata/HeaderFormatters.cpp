/*
 * Converts raw header values to display text and hex, and some texts back to values. Number
 * formatters first test for the all-bits-set pattern and give "--" for it, while the hex texts
 * show such bits as they are. Most printf-style output runs through formatString, and multi-byte
 * hex through hexBytesText, so a change to either shows up in many rows.
 */
#include "metadata/HeaderFormatters.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "base/ByteOrder.h"
#include "base/StringFunctions.h"
#include "metadata/TimecodeBcd.h"

namespace KovaRawMeta {

namespace {

constexpr const char* kUnset = "--";

// Copies the bits, because the unset pattern is a NaN as a float and would compare unequal even to
// itself.
uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// The bytes of a number in stored (little-endian) order.
std::string hexOfNumber(uint64_t value, int bytes) {
  uint8_t stored[8];
  Kova::storeLittleBytes(stored, value, static_cast<unsigned>(bytes));
  return hexBytesText(stored, bytes);
}

// The character at index, or a control character past the end of the text.
char characterAt(const std::string& text, size_t index) { return index < text.size() ? text[index] : '\0'; }

bool meansUnset(const std::string& text) { return text.empty() || text == "-" || text == "--"; }

}  // namespace

std::string uint8ToText(uint8_t value) { return isValidU8(value) ? formatString("%u", value) : kUnset; }

std::string uint16ToText(uint16_t value) { return isValidU16(value) ? formatString("%hu", value) : kUnset; }

std::string uint32ToText(uint32_t value) { return isValidU32(value) ? formatString("%u", value) : kUnset; }

std::string offsetToText(uint32_t value) { return uint32ToText(value); }

std::string thousandthsToText(uint32_t value) {
  return isValidU32(value) ? formatString("%.3f", static_cast<double>(value) / 1000.0) : kUnset;
}

std::string floatToText(float value) { return floatToTextFormat(value, "%f"); }

// Only the all-ones pattern counts as unset; other NaNs and infinities go on to printf.
std::string floatToTextFormat(float value, const char* format) {
  if (!isValidFloat(value)) return kUnset;
  return formatString(format, static_cast<double>(value));
}

std::string floatToTextWithPrecision(float value, int width, int precision) {
  return isValidFloat(value) ? formatString("%*.*f", width, precision, static_cast<double>(value)) : kUnset;
}

std::string fourCharCodeToText(uint32_t value) {
  if (!isValidU32(value)) return kUnset;
  std::string text(4, ' ');
  // Shifts of 24, 16, 8 and 0 take the top byte first: 0x41424344 reads "ABCD".
  for (int i = 0; i < 4; ++i) text[i] = printableChar(static_cast<char>(value >> (24 - 8 * i)));
  return text;
}

std::string vector3ToText(const float values[3]) {
  // One set component is not enough for "--"; all three must be unset.
  if (!isValidBytes(reinterpret_cast<const uint8_t*>(values), 12)) return kUnset;
  std::ostringstream out;
  // The classic locale keeps '.' as decimal point whatever the global locale is.
  out.imbue(std::locale::classic());
  out << values[0] << " / " << values[1] << " / " << values[2];
  return out.str();
}

std::string timecodeToDigits(uint32_t bcd) {
  // Preset to 0 so that the output is defined even if a field is not written.
  int h = 0, m = 0, s = 0, f = 0;
  timecodeToFields(bcd, &h, &m, &s, &f);
  // Without zero padding, 01:02:03:04 reads "1234".
  return formatString("%d%d%d%d", h, m, s, f);
}

std::string hexText8(uint8_t value) { return formatString("%02X", value); }

std::string hexText16(uint16_t value) { return hexOfNumber(value, 2); }

std::string hexText32(uint32_t value) { return hexOfNumber(value, 4); }

std::string hexTextFloat(float value) { return hexOfNumber(floatBits(value), 4); }

std::string hexBytesText(const uint8_t* bytes, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '.';
    text += hexText8(bytes[i]);
  }
  return text;
}

uint32_t fourCharCodeFromText(const std::string& text) {
  if (meansUnset(text)) return 0xFFFFFFFFu;
  uint32_t code = 0;
  // A missing character arrives as NUL and turns into '?', so "AB" gives 0x41423F3F.
  for (size_t i = 0; i < 4; ++i) code = code << 8 | static_cast<uint8_t>(printableChar(characterAt(text, i)));
  return code;
}

uint32_t charCodeFromText(const std::string& text) {
  if (meansUnset(text)) return 0xFFFFFFFFu;
  // The empty text has already returned above, so index 0 exists.
  return static_cast<uint8_t>(printableChar(text[0]));
}

float fourCharCodeTextToFloat(const std::string& text) {
  uint32_t bits = 0;
  // Unlike fourCharCodeFromText, the characters are not made printable and "--" has no special
  // meaning: "AB" gives the bits 0x41420000, which is 12.125.
  for (size_t i = 0; i < 4; ++i) bits = bits << 8 | static_cast<uint8_t>(characterAt(text, i));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void timecodeToFields(uint32_t bcd, int* hours, int* minutes, int* seconds, int* frames) {
  timecodeBcdToFields(bcd, hours, minutes, seconds, frames);
}

char printableChar(char c) {
  // Compared as unsigned, since bytes from 0x80 up may be negative as char.
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 0x20 && byte <= 0x7F ? c : '?';
}

bool isValidU8(uint8_t value) { return value != 0xFF; }

bool isValidU16(uint16_t value) { return value != 0xFFFF; }

bool isValidU32(uint32_t value) { return value != 0xFFFFFFFFu; }

bool isValidI32(int32_t value) { return value != -1; }

bool isValidFloat(float value) { return floatBits(value) != 0xFFFFFFFFu; }

bool isValidDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits != ~uint64_t{0};
}

// A count of 0 gives false, so an empty range reads as unset.
bool isValidBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i)
    if (bytes[i] != 0xFF) return true;
  return false;
}

bool hasData(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i)
    if (bytes[i] != 0x00 && bytes[i] != 0xFF) return true;
  return false;
}

int validTextLength(const uint8_t* bytes, int maximum) {
  for (int i = 0; i < maximum; ++i)
    if (bytes[i] == 0x00 || bytes[i] == 0xFF) return i;
  return maximum;
}

bool isNear(float a, float b, float tolerance) {
  const float difference = a - b;
  // The comparison is strict: a tolerance of 0 rejects even equal values, and a NaN on either side
  // gives false.
  return static_cast<float>(std::fabs(static_cast<double>(difference))) < tolerance;
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatStringV(format, args);
  va_end(args);
  // Cuts the text at its first NUL, which a %c with a zero argument can put in the middle.
  return text.substr(0, std::strlen(text.c_str()));
}

// On success the caller owns the buffer and must release it with free().
int formatToBuffer(char** out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = formatAllocV(out, format, args);
  va_end(args);
  return length;
}

}  // namespace KovaRawMeta
