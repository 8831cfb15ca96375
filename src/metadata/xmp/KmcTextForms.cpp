/*
 * Converts raw header fields to text and takes texts apart. Date decoding and printing are
 * separate steps: decodeBcdDateTime fills a DateTimeFields that writeDateTime can print, while
 * writeTimecode prints straight from the BCD digits. The stream writers for date, timecode and
 * timezone each hold a DecimalStream for their whole body, so the base, fill and sign settings
 * they change do not reach the caller. No function keeps state between calls.
 */
#include "metadata/xmp/KmcTextForms.h"

#include <iomanip>
#include <ostream>

#include "base/ByteOrder.h"
#include "metadata/xmp/KmcHeaderValues.h"
#include "metadata/xmp/KmcTypes.h"

namespace Kmc {

namespace {

// The semicolon belongs to the prefix, so once it matches, the first search for ';' in
// parseRecorderType is sure to succeed.
constexpr const char* kCodexPrefix = "Codex Digital;";

// The width lasts for one number but the fill stays on the stream, so callers hold a DecimalStream
// to restore it; 7 gives 07.
void writeTwoDigits(std::ostream& out, int32_t value) { out << std::setfill('0') << std::setw(2) << value; }

// Writes in decimal and puts the caller's flags and fill back afterwards.
class DecimalStream {
 public:
  // The members are initialized before the body runs, so flags keeps the caller's base and not the
  // decimal one set below.
  explicit DecimalStream(std::ostream& stream) : out(stream), flags(stream.flags()), fill(stream.fill()) {
    out << std::dec;
  }
  ~DecimalStream() {
    out.flags(flags);
    out.fill(fill);
  }
  // A copy would restore the stream a second time, over changes made in between.
  DecimalStream(const DecimalStream&) = delete;
  DecimalStream& operator=(const DecimalStream&) = delete;

 private:
  std::ostream& out;
  std::ios_base::fmtflags flags;
  char fill;
};

}  // namespace

std::optional<std::string> fixedFieldText(const uint8_t* field, int width) {
  // A field that starts with NUL gives an empty text, not none; one without any NUL gives all
  // width characters.
  if (width <= 0 || isUnsetBytes(field, width)) return std::nullopt;
  int length = 0;
  while (length < width && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), size_t(length));
}

std::string bytesToHexText(const uint8_t* bytes, int count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // count must not be negative: converted to size_t it would ask for a huge reservation.
  text.reserve(size_t(count) * 2);
  for (int i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

// Bytes 15 03 24 20 (hexadecimal) give day 15, month 3 and year 2024, because the year's low byte
// comes first.
DateTimeFields decodeBcdDateTime(const uint8_t* b) {
  DateTimeFields fields;
  fields.year = bcd16ToDecimal(Kova::loadLittle16(b + 2));
  fields.month = bcd8ToDecimal(b[1]);
  fields.day = bcd8ToDecimal(b[0]);
  fields.hours = bcd8ToDecimal(b[7]);
  fields.minutes = bcd8ToDecimal(b[6]);
  fields.seconds = bcd8ToDecimal(b[5]);
  fields.frames = bcd8ToDecimal(b[4]);
  return fields;
}

void writeDateTime(std::ostream& out, const DateTimeFields& fields) {
  const DecimalStream decimal(out);
  out << fields.year << ':';
  writeTwoDigits(out, fields.month);
  out << ':';
  writeTwoDigits(out, fields.day);
  out << ' ';
  writeTwoDigits(out, fields.hours);
  out << ':';
  writeTwoDigits(out, fields.minutes);
  out << ':';
  writeTwoDigits(out, fields.seconds);
}

std::vector<std::string> splitTokens(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> tokens;
  size_t start = text.find_first_not_of(delimiters);
  while (start != std::string::npos) {
    const size_t end = text.find_first_of(delimiters, start);
    // For the last token end is npos, so the length exceeds what is left and substr stops at the
    // end of the text.
    tokens.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
  }
  return tokens;
}

std::string replaceBlanks(const std::string& text) {
  std::string copy = text;
  for (char& c : copy)
    if (c == ' ') c = '_';
  return copy;
}

RecorderInfo parseRecorderType(const std::string& text) {
  RecorderInfo info;
  if (text.rfind(kCodexPrefix, 0) != 0) return info;
  info.make = "Codex Digital";
  const size_t first = text.find(';');
  const size_t second = text.find(';', first + 1);
  // Fields are filled as far as the text goes: without a second ';' only make is set.
  if (second == std::string::npos) return info;
  info.serialNumber = text.substr(first + 1, second - first - 1);
  info.firmwareVersion = text.substr(second + 1);
  const size_t dot = text.find('.', second + 1);
  if (dot == std::string::npos) return info;
  const size_t nextDot = text.find('.', dot + 1);
  if (nextDot == std::string::npos) return info;
  // The model comes from between the first two dots of the firmware part: "1.SIM2.4" gives SIM2,
  // "1.X.4" gives Outboard, and "1.4" leaves it empty.
  info.model = text.compare(dot + 1, nextDot - dot - 1, "SIM2") == 0 ? "SIM2" : "Outboard";
  return info;
}

void writeTimecode(std::ostream& out, const TimecodeRecord& record) {
  const DecimalStream decimal(out);
  const uint32_t bcd = record.words[0];
  // Group 7 is the top four bits, so 0x01020304 prints as 01:02:03:04.
  const auto digit = [bcd](int group) { return (bcd >> (4 * group)) & 0xF; };
  out << digit(7) << digit(6) << ':' << digit(5) << digit(4) << ':' << digit(3) << digit(2)
      << ((record.words[2] & 0x80000000u) != 0 ? ';' : ':') << digit(1) << digit(0);
}

void writeTimezone(std::ostream& out, const TimezoneFields& fields) {
  const DecimalStream decimal(out);
  // The sign counts toward the width of 2, so hours and minutes below ten get no zero: 5 and 30
  // print as +5:+30.
  out << "UTC " << std::showpos << std::internal;
  const auto pair = [&out](int32_t hours, int32_t minutes) {
    out << std::setfill('0') << std::setw(2) << hours << ':' << std::setw(2) << minutes;
  };
  pair(fields.hours, fields.minutes);
  // One nonzero part is enough; 1 hour and 0 minutes add (plus +1:+0 DST) with no blank before the
  // bracket.
  if (fields.dstHours != 0 || fields.dstMinutes != 0) {
    out << "(plus ";
    pair(fields.dstHours, fields.dstMinutes);
    out << " DST)";
  }
}

}  // namespace Kmc
