#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Kmc {

struct TimecodeRecord;

struct DateTimeFields {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t frames = 0;
};

struct TimezoneFields {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t dstHours = 0;
  int32_t dstMinutes = 0;
};

struct RecorderInfo {
  std::string make;
  std::string model;
  std::string serialNumber;
  std::string firmwareVersion;
};

// The text of a fixed-width character field up to its first NUL; none when
// all width bytes are 0xFF (or width is 0).
std::optional<std::string> fixedFieldText(const uint8_t* field, int width);
// Two upper-case hexadecimal digits per byte, no separators.
std::string bytesToHexText(const uint8_t* bytes, int count);
// The header's BCD date word (day, month, year) and time word (frames,
// seconds, minutes, hours), least significant byte first.
DateTimeFields decodeBcdDateTime(const uint8_t* eightBytes);
// "YYYY:MM:DD hh:mm:ss"; the frames are not written.
void writeDateTime(std::ostream& out, const DateTimeFields& fields);
// The runs of text between delimiter characters; no empty tokens.
std::vector<std::string> splitTokens(const std::string& text, const std::string& delimiters);
std::string replaceBlanks(const std::string& text);
// Make, model, serial number and firmware of a "Codex Digital;serial;firmware"
// recorder text; all empty for any other text.
RecorderInfo parseRecorderType(const std::string& text);

// "hh:mm:ss:ff", with ';' before the frames of a drop-frame timecode.
void writeTimecode(std::ostream& out, const TimecodeRecord& record);
// "UTC +h:+m", then "(plus +h:+m DST)" when there is a daylight-saving
// offset; the stream's own flags are left as they were.
void writeTimezone(std::ostream& out, const TimezoneFields& fields);

}  // namespace Kmc
