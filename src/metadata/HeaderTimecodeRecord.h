#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MetaDataEntry;
class MetaDataGroup;

// The header's 16-byte timecode record (BCD timecode, frame count, drop-frame
// flag with time base, user info) as five rows named after the record.
namespace KovaRawMeta {

inline constexpr int kTimecodeRecordSize = 16;

// Appends B, B " Drop Frame", B " Time Base", B " Frame Count", B " User Info".
// A record of sixteen 0xFF bytes gives five "--" rows without "Hex".
void timecodeRecordToEntries(const std::string& baseName, const uint8_t* record, std::vector<MetaDataEntry>& entries,
                             bool hex);
// Adds the "Hex" attribute to those of the five rows the group holds; an
// existing attribute stays.
void addTimecodeHexAttributes(const std::string& baseName, const uint8_t* record, MetaDataGroup& group);

// "%02i:%02i:%02i:%02i" of the BCD bytes (no unset test).
std::string timecodeToText(uint32_t bcd);
// Thousandths of a frame per second in "%3.3f"; "--" when unset.
std::string frameRateToText(const uint32_t& value);
std::string byteToHexDigits(const uint8_t& byte);

}  // namespace KovaRawMeta
