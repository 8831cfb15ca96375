#pragma once

#include <cstdint>
#include <map>
#include <string>

// Conversions of static key values (text) into camera-header fields. Fields
// are little-endian, width bytes wide (2 or 4); a conversion that finds
// nothing to store leaves the field as it was.
namespace KeyConversions {

// atoi: white space, a sign, digits up to the first other character.
void storeDecimal(const std::string& value, unsigned char* field, int width);
// A project rate in frames per 1000 seconds, whichever form the camera
// recorded it in ("23976" or "23.976"); a text that is no rate is stored as
// storeDecimal stores it.
void storeProjectRate(const std::string& value, unsigned char* field);
// atof in the C locale, narrowed to a float.
void storeReal(const std::string& value, unsigned char* field);
// strtoul with base 0 (0x hexadecimal, leading 0 octal).
void storeAutoBase(const std::string& value, unsigned char* field, int width);
// strncpy: the bytes up to the first zero or n, the rest zero-padded.
void storeText(const std::string& value, unsigned char* field, int n);
void storeFourCharCode(const std::string& value, unsigned char* field);
void storeCharCode(const std::string& value, unsigned char* field);
// 2 for exactly "NACRE", else 0.
void storeLogFlag(const std::string& value, unsigned char* field);
// 1 when the trimmed, upper-cased value is "ON", else 0.
void storeOnFlag(const std::string& value, unsigned char* field);
// Bit 0 of the decimal value into bit 0 of the 32-bit field.
void storeBit0(const std::string& value, unsigned char* field);
// Decimal, in hundredths of a degree for cameras that count so.
void storeShutterAngle(const std::string& value, unsigned char* field, bool inHundredths);
// An unsigned 32-bit serial number; "", "0" and unreadable values store nothing.
void storeLensSerial(const std::string& value, unsigned char* field);
// Every ".mov" removed, then text 24.
void storeClipName(const std::string& value, unsigned char* field);

}  // namespace KeyConversions

// Runs the conversion on the key's value: false, and nothing done, when the
// map lacks the key (exact match).
template <typename Conversion>
bool withStaticKey(const std::map<std::string, std::string>& keys, const std::string& key, Conversion&& conversion) {
  const auto found = keys.find(key);
  if (found == keys.end()) return false;
  conversion(found->second);
  return true;
}
