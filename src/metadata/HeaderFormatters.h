#pragma once

#include <cstdint>
#include <string>

// Texts of raw header fields. A field whose bits are all set holds no value
// and reads "--"; "printable" keeps the bytes 0x20 to 0x7F and turns every
// other byte into '?'. Hexadecimal texts list the bytes as stored (least
// significant first), two upper-case digits each, joined by '.'.
namespace KovaRawMeta {

std::string uint8ToText(uint8_t value);
std::string uint16ToText(uint16_t value);
std::string uint32ToText(uint32_t value);
std::string offsetToText(uint32_t value);
// The word as unsigned thousandths, "%.3f".
std::string thousandthsToText(uint32_t value);
std::string floatToText(float value);
// format is the caller's own printf format for one double.
std::string floatToTextFormat(float value, const char* format);
// Fixed point, precision decimals, right-aligned in width (never cut).
std::string floatToTextWithPrecision(float value, int width, int precision);
// Most significant byte first, each made printable.
std::string fourCharCodeToText(uint32_t value);
// Three floats in the stream's default form joined by " / "; "--" when all
// twelve bytes are set.
std::string vector3ToText(const float values[3]);
// Hours, minutes, seconds and frames of a BCD word run together.
std::string timecodeToDigits(uint32_t bcd);

std::string hexText8(uint8_t value);
std::string hexText16(uint16_t value);
std::string hexText32(uint32_t value);
std::string hexTextFloat(float value);
std::string hexBytesText(const uint8_t* bytes, int count);

// "--", "-" and "" give all bits set; otherwise the first four characters,
// made printable, the first in the top byte. Positions past the end of a
// shorter text count as unprintable.
uint32_t fourCharCodeFromText(const std::string& text);
// As fourCharCodeFromText with the first character alone, in the low byte.
uint32_t charCodeFromText(const std::string& text);
// The float whose bits are the first four characters as they are, the first
// in the top byte; positions past the end of the text are zero bytes.
float fourCharCodeTextToFloat(const std::string& text);
// Writes nothing unless all four outputs are given.
void timecodeToFields(uint32_t bcd, int* hours, int* minutes, int* seconds, int* frames);
char printableChar(char c);

bool isValidU8(uint8_t value);
bool isValidU16(uint16_t value);
bool isValidU32(uint32_t value);
bool isValidI32(int32_t value);
bool isValidFloat(float value);
bool isValidDouble(double value);
// At least one byte that is not 0xFF.
bool isValidBytes(const uint8_t* bytes, int count);
// At least one byte that is neither 0x00 nor 0xFF: a text field holds a text.
bool hasData(const uint8_t* bytes, int count);
// Bytes before the first 0x00 or 0xFF, at most maximum.
int validTextLength(const uint8_t* bytes, int maximum);
// |a - b| < tolerance, the difference taken in single precision.
bool isNear(float a, float b, float tolerance);

// Printf into a text of the needed length; empty when formatting fails.
[[gnu::format(printf, 1, 2)]] std::string formatString(const char* format, ...);
// Printf into a newly allocated buffer handed out through out (free() it);
// the length, or -1 with out null.
[[gnu::format(printf, 2, 3)]] int formatToBuffer(char** out, const char* format, ...);

}  // namespace KovaRawMeta
