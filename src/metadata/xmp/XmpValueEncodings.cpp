/*
 * Translates single metadata values to and from their XMP form: rationals, vectors, areas, points,
 * GPS angles, dates and timecodes. Writers set properties or append array items on an
 * XmpMetaObject, or return text for the caller to store. Decoders report a missing or misshapen
 * value as an ErrorValue or as false, while number text that XmpMetaObject's converters refuse
 * makes them throw, except in parseGps, which catches standard exceptions. Arrays are matched by
 * position, so a writer's item order must agree with its decoder's.
 */
#include "metadata/xmp/XmpValueEncodings.h"

#include <exempi/xmp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "metadata/xmp/XmpMetaObject.h"
#include "metadata/xmp/XmpNamespaces.h"

namespace Kmc::XmpValueEncodings {

namespace {

// Splits at any one of the separator characters and drops empty pieces, so "1/2" and "1//2" both
// give two pieces and "/" gives none. Callers can rely on a piece having at least one character.
std::vector<std::string> cut(const std::string& text, const std::string& separators) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find_first_of(separators, start);
    const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

// Empty text is refused too; the GPS parser needs that to reject a fraction without digits.
bool onlyOf(const std::string& text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

std::string field(const char* ns, const std::string& name, const char* fieldNs, const char* fieldName) {
  return XmpMetaObject::ComposeStructFieldPath(ns, name, fieldNs, fieldName);
}

// One timecode format. The nominal rate is the whole number of frames counted per second; a
// fractional format really runs at rate * 1000 / 1001, so 24 stands for about 23.976.
struct TimeFormat {
  // Both spellings are recognized when reading; the first is the one that gets written.
  const char* names[2];
  int rate;
  bool fractional;
  bool dropFrame;
};

// In each row fractional and dropFrame agree, and timeFormatName's two mismatch errors rest on
// that. No rate occurs twice with the same fractional flag, so at most one row can match.
constexpr TimeFormat kTimeFormats[] = {
    {{"smpteTC23976drop", "23976DropTimecode"}, 24, true, true}, {{"smpteTC24", "24Timecode"}, 24, false, false},
    {{"smpteTC25", "25Timecode"}, 25, false, false},             {{"smpteTC2997drop", "2997DropTimecode"}, 30, true, true},
    {{"smpteTC30", "30Timecode"}, 30, false, false},             {{"smpteTC47952drop", "47952DropTimecode"}, 48, true, true},
    {{"smpteTC48", "48Timecode"}, 48, false, false},             {{"smpteTC50", "50Timecode"}, 50, false, false},
    {{"smpteTC5994drop", "5994DropTimecode"}, 60, true, true},   {{"smpteTC60", "60Timecode"}, 60, false, false},
    {{"smpteTC8991drop", "8991DropTimecode"}, 90, true, true},   {{"smpteTC90", "90Timecode"}, 90, false, false},
    {{"smpteTC100", "100Timecode"}, 100, false, false},          {{"smpteTC11988drop", "11988DropTimecode"}, 120, true, true},
    {{"smpteTC120", "120Timecode"}, 120, false, false},
};

}  // namespace

std::string rationalText(const Rational& value) {
  return XmpMetaObject::ConvertFromInt(value.n) + "/" + XmpMetaObject::ConvertFromInt(static_cast<int32_t>(value.d));
}

// "24000/1001" gives n 24000 and d 1001. Any other number of pieces is an error that leaves value
// alone, but a piece that is not an integer makes ConvertToInt throw.
ErrorValue readRational(const std::string& text, Rational& value) {
  const std::vector<std::string> pieces = cut(text, "/");
  if (pieces.size() != 2) return ErrorValue("%s", kNotFound);
  value.n = XmpMetaObject::ConvertToInt(pieces[0]);
  value.d = static_cast<unsigned>(XmpMetaObject::ConvertToInt(pieces[1]));
  return ErrorValue();
}

// OpenEXR's conversion searches continued fractions, and a sidecar writes the
// same few primaries for every frame: each value's rational is worked out
// once per thread (keyed by its bits; the table starts over when it grows).
Rational rationalFromFloat(float value) {
  constexpr size_t kKeptValues = 4096;
  thread_local std::unordered_map<uint32_t, Rational> known;
  uint32_t bits = 0;
  // The bit pattern is the key because a NaN does not equal itself and would not be found again as
  // a float key. It also keeps 0.0 and -0.0 apart.
  std::memcpy(&bits, &value, sizeof bits);
  const auto found = known.find(bits);
  if (found != known.end()) return found->second;
  // Bounds the memory held per thread. Results are returned by value, so clearing the table cannot
  // invalidate one handed out earlier.
  if (known.size() >= kKeptValues) known.clear();
  const Rational made(static_cast<double>(value));
  known.emplace(bits, made);
  return made;
}

// Divides as double, since integer division would turn 1/2 into 0, and narrows to float once at
// the end.
float quotient(const Rational& value) {
  return static_cast<float>(static_cast<double>(value.n) / static_cast<double>(value.d));
}

void writeRational(XmpMetaObject& xmp, const char* ns, const std::string& name, const Rational& value) {
  xmp.SetProperty(ns, name, rationalText(value));
}

ErrorValue decodeRational(const XmpMetaObject& xmp, const char* ns, const std::string& name, Rational& value) {
  std::string text;
  if (!xmp.GetProperty(ns, name, text)) return ErrorValue("%s", kNotFound);
  return readRational(text, value);
}

// Fills values from the first count items and ignores further ones. When a later item fails,
// earlier entries have already been overwritten, so pass scratch storage as decodeVec2 does.
ErrorValue decodeRationals(const XmpMetaObject& xmp, const char* ns, const std::string& name, Rational* values,
                           int count) {
  const int items = xmp.CountArrayItems(ns, name);
  // An empty or missing array is an error even when count is 0.
  if (items < count || items == 0) return ErrorValue("%s", kNotFound);
  for (int i = 0; i < count; ++i) {
    std::string text;
    // The result can be ignored because the count above has shown that this item exists.
    xmp.GetArrayItem(ns, name, i + 1, text);
    ErrorValue read = readRational(text, values[i]);
    if (read.isError) return read;
  }
  return ErrorValue();
}

// Appends x, then y, as rationals, so 0.5 becomes "1/2". The array must not hold items yet, or
// decodeVec2 would read the older ones.
void writeVec2(XmpMetaObject& xmp, const char* ns, const std::string& name, const Vec2& value) {
  xmp.AppendArrayItem(ns, name, rationalText(rationalFromFloat(value.x)));
  xmp.AppendArrayItem(ns, name, rationalText(rationalFromFloat(value.y)));
}

ErrorValue decodeVec2(const XmpMetaObject& xmp, const char* ns, const std::string& name, Vec2& value) {
  Rational items[2];
  ErrorValue read = decodeRationals(xmp, ns, name, items, 2);
  if (read.isError) return read;
  value.x = quotient(items[0]);
  value.y = quotient(items[1]);
  return ErrorValue();
}

// Unlike writeVec2 this stores decimals with six places, so the two array forms cannot be read by
// each other's decoder.
void writeVec3(XmpMetaObject& xmp, const char* ns, const std::string& name, const Vec3& value) {
  for (float coordinate : {value.x, value.y, value.z})
    xmp.AppendArrayItem(ns, name, XmpMetaObject::ConvertFromFloat(coordinate));
}

// Writes straight into value: if a later item is not a number, the exception leaves the earlier
// coordinates changed.
ErrorValue decodeVec3(const XmpMetaObject& xmp, const char* ns, const std::string& name, Vec3& value) {
  if (xmp.CountArrayItems(ns, name) < 3) return ErrorValue("%s", kNotFound);
  float* coordinates[] = {&value.x, &value.y, &value.z};
  for (int i = 0; i < 3; ++i) {
    std::string text;
    xmp.GetArrayItem(ns, name, i + 1, text);
    *coordinates[i] = static_cast<float>(XmpMetaObject::ConvertToFloat(text));
  }
  return ErrorValue();
}

// Stores the box as centre and size. Corners (0, 0) and (4095, 2159) give x 2047.5, y 1079.5, w
// 4095 and h 2159. The size is the plain difference of the corners, without the + 1 of a pixel
// count, and decodeArea depends on that.
void writeArea(XmpMetaObject& xmp, const char* ns, const std::string& name, const Box& box) {
  using XmpNamespaces::kStArea;
  xmp.SetProperty_Float(ns, field(ns, name, kStArea, "x"), (box.min.x + box.max.x) / 2.0);
  xmp.SetProperty_Float(ns, field(ns, name, kStArea, "y"), (box.min.y + box.max.y) / 2.0);
  xmp.SetProperty_Float(ns, field(ns, name, kStArea, "w"), box.max.x - box.min.x);
  xmp.SetProperty_Float(ns, field(ns, name, kStArea, "h"), box.max.y - box.min.y);
  xmp.SetProperty(ns, field(ns, name, kStArea, "unit"), "pixel");
}

// Reverses writeArea. A missing number yields kNotFound, whereas a missing or different unit
// yields kUnusableValueCode, so the caller can tell an absent area from an unusable one. The box
// is assigned after the checks have passed.
ErrorValue decodeArea(const XmpMetaObject& xmp, const char* ns, const std::string& name, Box& box) {
  using XmpNamespaces::kStArea;
  double values[4] = {};
  const char* names[] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i)
    if (!xmp.GetProperty_Float(ns, field(ns, name, kStArea, names[i]), values[i])) return ErrorValue("%s", kNotFound);
  std::string unit;
  if (!xmp.GetProperty(ns, field(ns, name, kStArea, "unit"), unit))
    return ErrorValue(kUnusableValueCode, "Can't get Unit property of Window in KOVA XMP metadata");
  if (unit != "pixel")
    return ErrorValue().assign(kUnusableValueCode,
                               "Stored Unit property of box should be 'pixel' but is '" + unit + "' instead");
  // Half the size on either side of the centre restores the corners: 2047.5 - 4095 / 2 = 0 and
  // 2047.5 + 4095 / 2 = 4095.
  box.min = {static_cast<float>(values[0] - values[2] / 2), static_cast<float>(values[1] - values[3] / 2)};
  box.max = {static_cast<float>(values[0] + values[2] / 2), static_cast<float>(values[1] + values[3] / 2)};
  return ErrorValue();
}

void writePoint(XmpMetaObject& xmp, const char* ns, const std::string& name, float x, float y, float z) {
  using XmpNamespaces::kStPoint3D;
  xmp.SetProperty_Float(ns, field(ns, name, kStPoint3D, "x"), x);
  xmp.SetProperty_Float(ns, field(ns, name, kStPoint3D, "y"), y);
  xmp.SetProperty_Float(ns, field(ns, name, kStPoint3D, "z"), z);
}

// A missing coordinate is no error and leaves its output as it was, so the caller must preset x, y
// and z.
void decodePoint(const XmpMetaObject& xmp, const char* ns, const std::string& name, float& x, float& y, float& z) {
  using XmpNamespaces::kStPoint3D;
  float* out[] = {&x, &y, &z};
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    double value = 0;
    if (xmp.GetProperty_Float(ns, field(ns, name, kStPoint3D, names[i]), value)) *out[i] = static_cast<float>(value);
  }
}

// Formats an angle as degrees, minutes, whole seconds and a letter: the first of letters for zero
// and above, the second below zero. With letters "NS", -12.3456 gives 12 degrees, 20 minutes from
// 0.3456 * 60 = 20.736, and 44 seconds from the rest, thus "12,20,44S".
std::string gpsText(float degrees, const char* letters) {
  const float minute = 1.0f / 60.0f;
  const float second = 1.0f / 3600.0f;
  const float value = std::fabs(degrees);
  const float d = std::floor(value);
  const float m = std::floor((value - d) / minute);
  // Seconds are rounded to a whole number, so reading the text back can differ from the original
  // by about half a second of arc.
  const float s = std::round((value - d - m * minute) / second);
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d%c", static_cast<int>(d), static_cast<int>(m), static_cast<int>(s),
                degrees < 0 ? letters[1] : letters[0]);
  return text;
}

// Accepts four shapes: "12.5N", "12,20.5N", "12,20,44N" and "12,20,44.5N". Whatever cannot be
// parsed returns false with degrees unchanged.
bool parseGps(const std::string& text, float& degrees) {
  const char* kSigned = "-0123456789";
  const char* kDigits = "0123456789";
  const char* kLetters = "NEWS";
  if (text.size() < 2) return false;
  const std::vector<std::string> parts = cut(text, ",");
  double d = 0;
  double m = 0;
  double s = 0;
  char letter = text.back();
  // Parses digits, a point, digits and a closing letter. Dividing by ten to the number of fraction
  // digits keeps leading zeros: "20.05N" gives 20 + 5 / 100 = 20.05.
  auto fraction = [&](const std::string& piece, double& value) {
    const std::vector<std::string> halves = cut(piece, ".");
    if (halves.size() != 2) return false;
    // Takes off the letter. The piece is not empty, because cut drops empty ones, so size() - 1
    // cannot wrap; "20.N" leaves no digits and fails the check below.
    const std::string f = halves[1].substr(0, halves[1].size() - 1);
    if (!onlyOf(halves[0], kDigits) || !onlyOf(f, kDigits) || std::strchr(kLetters, halves[1].back()) == nullptr)
      return false;
    value = XmpMetaObject::ConvertToFloat(halves[0]) + XmpMetaObject::ConvertToFloat(f) / std::pow(10.0, f.size());
    return true;
  };
  // A minus sign is accepted but discarded, since in these shapes the closing letter decides the
  // sign.
  auto wholeDegrees = [&](const std::string& piece) {
    if (!onlyOf(piece, kSigned)) return false;
    d = std::fabs(XmpMetaObject::ConvertToFloat(piece));
    return true;
  };
  // The character checks let through arrangements such as "1-2", which ConvertToFloat then refuses
  // by throwing; a standard exception from here turns into false.
  try {
    if (parts.size() == 1) {
      const std::vector<std::string> halves = cut(text, ".");
      if (halves.size() != 2 || !onlyOf(halves[0], kSigned)) return false;
      const std::string f = halves[1].substr(0, halves[1].size() - 1);
      if (!onlyOf(f, kDigits) || std::strchr(kLetters, letter) == nullptr) return false;
      d = XmpMetaObject::ConvertToInt(halves[0]) + XmpMetaObject::ConvertToInt(f) / std::pow(10.0, f.size());
    } else if (parts.size() == 2) {
      if (!wholeDegrees(parts[0]) || !fraction(parts[1], m)) return false;
    } else if (parts.size() == 3 && parts[2].find('.') == std::string::npos) {
      // The last part needs at least one digit in front of its letter.
      if (!wholeDegrees(parts[0]) || parts[2].size() < 2) return false;
      m = XmpMetaObject::ConvertToFloat(parts[1]);
      s = XmpMetaObject::ConvertToFloat(parts[2].substr(0, parts[2].size() - 1));
    } else if (parts.size() == 3) {
      if (!wholeDegrees(parts[0]) || !fraction(parts[2], s)) return false;
      m = XmpMetaObject::ConvertToFloat(parts[1]);
    } else {
      return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  // Parts that a shape does not have are still 0, so one sum serves the four shapes. "12,20,44S"
  // gives 12 + 20 / 60 + 44 / 3600 = 12.34556, which the letter then makes negative.
  const double value = d + m / 60.0 + s / 3600.0;
  degrees = static_cast<float>(letter == 'N' || letter == 'E' ? value : -value);
  return true;
}

void writeCreateDate(XmpMetaObject& xmp, const char* ns, const std::string& name, const std::string& capDate,
                     bool hasOffset, float utcOffset) {
  XmpDateTime date{};
  char blank = 0;
  char extra = 0;
  // The raw camera header's capture date separates the date with ':'.
  char first = 0;
  char second = 0;
  // Exactly nine conversions are wanted: six numbers, two separators and the blank. A tenth means
  // that text follows the seconds. The separators are read as characters so that '-' and ':' both
  // work, provided the two are the same.
  if (std::sscanf(capDate.c_str(), "%d%c%d%c%d%c%d:%d:%d%c", &date.year, &first, &date.month, &second, &date.day,
                  &blank, &date.hour, &date.minute, &date.second, &extra) != 9 ||
      blank != ' ' || first != second || (first != '-' && first != ':'))
    throw std::runtime_error("Capture date '" + capDate + "' is not of the form YYYY-MM-DD hh:mm:ss");
  // Splits the offset in seconds into sign, hours and minutes: -12600 gives -1, 3 and 30. A
  // remainder below one minute is dropped, and a missing offset is written as zero.
  const double t = hasOffset ? utcOffset : 0.0;
  const double a = std::fabs(t);
  date.tzSign = t < 0 ? -1 : 1;
  date.tzHour = static_cast<int32_t>(std::floor(a / 3600));
  date.tzMinute = static_cast<int32_t>(std::floor((a - date.tzHour * 3600.0) / 60));
  xmp.SetProperty_Date(ns, name, date);
}

// Returns the date with '-' separators, even if it was written from the ':' form. The offset is
// rebuilt as sign * (hours * 3600 + minutes * 60), so -1, 3 and 30 give -12600.
ErrorValue decodeCreateDate(const XmpMetaObject& xmp, const char* ns, const std::string& name, std::string& capDate,
                            float& utcOffset) {
  XmpDateTime date{};
  if (!xmp.GetProperty_Date(ns, name, date)) return ErrorValue("Could not retrieve capDate from XMP metadata");
  char text[64];
  std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                date.minute, date.second);
  capDate = text;
  utcOffset = static_cast<float>(date.tzSign * (date.tzHour * 3600 + date.tzMinute * 60));
  return ErrorValue();
}

// The first word holds eight decimal digits of four bits each, hours first: 0x01020304 becomes
// "01:02:03:04". When the top bit of the third word is set, the separator before the frames is ';'
// instead.
std::string timecodeText(const TimecodeRecord& timecode) {
  std::string text;
  for (int digit = 0; digit < 8; ++digit) {
    text += static_cast<char>('0' + ((timecode.words[0] >> (28 - 4 * digit)) & 0xf));
    if (digit == 1 || digit == 3) text += ':';
    if (digit == 5) text += (timecode.words[2] & 0x80000000u) != 0 ? ';' : ':';
  }
  return text;
}

// Finds the name to write for a rate, and sets it only if the drop-frame flag suits that rate.
// 24000/1001 with drop-frame gives "smpteTC23976drop".
ErrorValue timeFormatName(const Rational& rate, bool dropFrame, std::string& name) {
  const double value = static_cast<double>(rate.n) / static_cast<double>(rate.d);
  for (const TimeFormat& format : kTimeFormats) {
    const double tableRate = format.fractional ? format.rate * 1000.0 / 1001.0 : format.rate;
    // Exact comparison works because both sides divide the same whole numbers: 24000 / 1001
    // matches itself, while an approximation such as 23976/1000 ends up as an unknown rate.
    if (value != tableRate) continue;
    if (format.fractional && !dropFrame)
      return ErrorValue(kTimeFormatCode, "Fractional framerate specified but drop-frame was NOT indicated");
    if (!format.fractional && dropFrame)
      return ErrorValue(kTimeFormatCode, "integral framerate specified but drop-frame was also indicated");
    name = format.names[0];
    return ErrorValue();
  }
  std::ostringstream text;
  text << "Unknown timecode rate " << value;
  return ErrorValue().assign(kTimeFormatCode, text.str());
}

ErrorValue lookUpTimeFormat(const std::string& name, int& rate, bool& fractional, bool& dropFrame) {
  for (const TimeFormat& format : kTimeFormats) {
    if (name != format.names[0] && name != format.names[1]) continue;
    rate = format.rate;
    fractional = format.fractional;
    dropFrame = format.dropFrame;
    return ErrorValue();
  }
  return ErrorValue().assign("Unknown time format `" + name + "'");
}

// Rebuilds a record from its eleven-character text and the name of its format. The record is an
// input as well, because its fourth word is carried over, and it stays unchanged on failure.
ErrorValue decodeTimecode(const std::string& text, const std::string& format, TimecodeRecord& timecode) {
  const char* malformed = "Retrieved malformatted timecode from XMP metadata";
  if (text.size() != 11) return ErrorValue("%s", malformed);
  // Positions of the eight digits in "hh:mm:ss:ff"; of the separators, the one at position 8
  // carries the drop-frame mark.
  const int positions[] = {0, 1, 3, 4, 6, 7, 9, 10};
  int digits[8] = {};
  for (int i = 0; i < 8; ++i) {
    const char c = text[static_cast<size_t>(positions[i])];
    if (c < '0' || c > '9') return ErrorValue("%s", malformed);
    digits[i] = c - '0';
  }
  int rate = 0;
  bool fractional = false;
  bool dropFrame = false;
  ErrorValue found = lookUpTimeFormat(format, rate, fractional, dropFrame);
  if (found.isError)
    return ErrorValue().assign(kUnusableValueCode,
                               "could not parse stored time format `" + format +
                                   "' into timecode rate, or determine whether frame rate was fractional, or had "
                                   "drop-frame flag: " +
                                   found.message);
  const int hours = 10 * digits[0] + digits[1];
  const int minutes = 10 * digits[2] + digits[3];
  const int seconds = 10 * digits[4] + digits[5];
  int frames = 10 * digits[6] + digits[7];
  const bool dropped = text[8] == ';';
  TimecodeRecord result;
  // Packs the digits as they were read, the reverse of timecodeText. This comes before the frame
  // correction below, which affects the frame count alone.
  for (int i = 0; i < 8; ++i) result.words[0] |= static_cast<uint32_t>(digits[i]) << (28 - 4 * i);
  // Holds the nominal rate times 1000, so 30 gives 30000, with the top bit as the drop-frame mark.
  // That bit follows the text's ';', whereas the counting below follows the format name's flag.
  result.words[2] = static_cast<uint32_t>(rate * 1000) | (dropped ? 0x80000000u : 0u);
  result.words[3] = timecode.words[3];
  // Frames are dropped only at 30 and 60; the fractional rates of the other
  // drop-frame names count every frame.
  if (dropFrame && (rate == 30 || rate == 60)) {
    // Frame numbers skipped per minute: 2 at rate 30 and 4 at rate 60. Nine minutes in ten skip
    // them, so an hour at 30 has 108000 - 108 = 107892 frames and ten minutes have 17982.
    const int perMinuteDrop = rate / 15;
    const int perHour = rate * 3600 - rate * 108 / 30;
    const int perTenMinutes = perHour / 6;
    // The first frame numbers of such a minute do not exist, so 00:01:00;00 is counted as
    // 00:01:00;02.
    if (minutes % 10 != 0 && seconds == 0 && frames < perMinuteDrop) frames = perMinuteDrop;
    // 01:11:00;02 at rate 30 gives 17982 for ten minutes, 1798 for the eleventh, 107892 for the
    // hour and 2 frames, 127674 in total.
    result.words[1] = static_cast<uint32_t>(perTenMinutes * (minutes / 10) + (minutes % 10) * (rate * 60 - perMinuteDrop) +
                                            perHour * hours + rate * seconds + frames);
  } else {
    // Without skipped numbers the count is seconds times rate plus frames: 01:00:00:00 at 24 gives
    // 86400.
    result.words[1] = static_cast<uint32_t>(frames + rate * (seconds + 60 * minutes + 3600 * hours));
  }
  timecode = result;
  return ErrorValue();
}

}  // namespace Kmc::XmpValueEncodings
