/*
 * Converts between hour, minute, second and frame fields, a running frame count and text at a
 * whole number of frames per second. The setters, parse and the arithmetic write raw fields and
 * then run normalize, which carries overflow upwards and wraps at 24 hours. Arithmetic goes
 * through the frame count: getTotalFrames flattens a value and setFromFrameCount splits it again.
 * The rate type has to be in place before the fields are normalised, because the carry from frames
 * to seconds depends on it.
 */
#include "metadata/TimecodeValue.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "base/StringFunctions.h"
#include "metadata/DecimalText.h"

namespace {

// Field arithmetic wraps at 32 bits instead of overflowing, so parsed or
// computed extremes never reach undefined behaviour.
int wrap(int64_t value) {
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
}

// Inserts ':' before positions L-2, L-4, ... down to 1 or 2 of a digit run.
void groupDigitPairs(std::string& text) {
  // One or two digits need no colon, and any non-digit leaves the text untouched, so input with
  // separators passes through. An odd length gives a single leading digit: "12345" becomes
  // "1:23:45".
  if (text.size() < 3) return;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return;
  std::string grouped;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && (text.size() - i) % 2 == 0) grouped += ':';
    grouped += text[i];
  }
  text = grouped;
}

}  // namespace

ErrorValue TimecodeValue::rateTypeFromFrameRate(float framesPerSecond, int& rateType) {
  const double rate = framesPerSecond;
  // Half is added away from zero and the fraction cut off, so 23.976 becomes 24.476 and then 24.
  const int32_t rounded = Kova::truncateToInt32(rate < 0 ? rate - 0.5 : rate + 0.5);
  rateType = rounded == 24 ? 1 : rounded == 25 ? 2 : rounded == 30 ? 3 : 0;
  if (rateType == 0) return ErrorValue("The frame rate value %g is not supported.", rate);
  return ErrorValue();
}

ErrorValue TimecodeValue::frameRateFromRateType(int rateType, float& framesPerSecond) {
  const int fps = framesPerSecondOf(rateType);
  framesPerSecond = fps < 0 ? 24.0f : static_cast<float>(fps);
  if (fps < 0) return ErrorValue("The frame rate type is not supported.");
  return ErrorValue();
}

int TimecodeValue::framesPerSecondOf(int rateType) {
  switch (rateType) {
    case 1: return 24;
    case 2: return 25;
    case 3: return 30;
    default: return -1;
  }
}

TimecodeValue::TimecodeValue(int rateType) {
  m_rateType = rateType;
  normalize();
}

TimecodeValue::TimecodeValue(int hours, int minutes, int seconds, int frames, int rateType) {
  set(hours, minutes, seconds, frames, rateType);
}

TimecodeValue::TimecodeValue(int frameCount, int rateType) { setFromFrameCount(frameCount, rateType); }

TimecodeValue::TimecodeValue(const std::string& text, int rateType) { parse(text, rateType); }

void TimecodeValue::storeRateType(int rateType) {
  // Type 0 keeps the present type. The fields are normalised again because a lower rate can push
  // frames out of range: 00:00:01.29 at 30 becomes 00:00:02.05 at 24.
  if (rateType != 0) m_rateType = rateType;
  normalize();
}

void TimecodeValue::set(int hours, int minutes, int seconds, int frames, int rateType) {
  storeRateType(rateType);
  m_hours = hours;
  m_minutes = minutes;
  m_seconds = seconds;
  m_frames = frames;
  normalize();
}

void TimecodeValue::setRateType(int rateType) { storeRateType(rateType); }

void TimecodeValue::setFromFrameCount(int count, int rateType) {
  m_hours = m_minutes = m_seconds = m_frames = 0;
  m_valid = true;
  storeRateType(rateType);
  const int64_t rate = getFramesPerSecond();
  // Truncating division gives negative parts for a negative count, and normalize then borrows for
  // them: -1 at 24 ends as 23:59:59.23. Whole days are dropped by the % 24.
  const int64_t seconds = count / rate;
  m_frames = wrap(count % rate);
  m_seconds = wrap(seconds % 60);
  m_minutes = wrap((seconds / 60) % 60);
  m_hours = wrap((seconds / 3600) % 24);
  normalize();
}

void TimecodeValue::normalize() {
  const int64_t rate = getFramesPerSecond();
  int64_t hours = m_hours, minutes = m_minutes, seconds = m_seconds, frames = m_frames;
  // Division truncates towards zero, so the remainder keeps its sign and one borrow below is
  // enough: -30 frames at 24 first give -1 second and -6 frames, then -2 seconds and 18 frames.
  if (frames >= rate || -frames >= rate) {
    seconds = wrap(seconds + frames / rate);
    frames = wrap(frames - (frames / rate) * rate);
  }
  if (frames < 0) {
    seconds = wrap(seconds - 1);
    frames = wrap(frames + rate);
  }
  if (seconds > 59 || seconds < -59) {
    minutes = wrap(minutes + seconds / 60);
    seconds %= 60;
  }
  if (seconds < 0) {
    minutes = wrap(minutes - 1);
    seconds += 60;
  }
  if (minutes > 59 || minutes < -59) {
    hours = wrap(hours + minutes / 60);
    minutes %= 60;
  }
  if (minutes < 0) {
    hours = wrap(hours - 1);
    minutes += 60;
  }
  if (hours > 23 || hours < -23) hours %= 24;
  // A normalised value counts as valid, so code that wants an invalid result must clear the flag
  // afterwards, as add does.
  m_valid = true;
  if (hours < 0) hours += 24;
  m_hours = wrap(hours);
  m_minutes = wrap(minutes);
  m_seconds = wrap(seconds);
  m_frames = wrap(frames);
}

bool TimecodeValue::parse(const std::string& source, int rateType) {
  storeRateType(rateType);
  m_hours = m_minutes = m_seconds = m_frames = 0;
  m_valid = true;

  std::string text = source;
  groupDigitPairs(text);
  std::string framesText;
  bool haveFrames = false;
  auto keepSecondPiece = [&](const char* separator) {
    // The separator and what follows stay in text; only a copy of the second piece is kept for the
    // frames. For "01:02:03.04" decimalValue therefore still gets "03.04" as the seconds field.
    if (text.find(separator) == std::string::npos) return false;
    framesText = splitString(separator, text)[1];
    haveFrames = true;
    return true;
  };
  if (!keepSecondPiece(".")) keepSecondPiece(",");
  keepSecondPiece(";");

  std::vector<std::string> fields = splitString(":", text);
  if (haveFrames) fields.push_back(framesText);
  int values[4] = {0, 0, 0, 0};
  const size_t used = fields.size() < 4 ? fields.size() : 4;
  // Fields are aligned to the right, so missing ones are the larger units: "1:23:45" sets 1
  // minute, 23 seconds and 45 frames. Fields after the fourth are ignored, including a separate
  // frames piece.
  for (size_t i = 0; i < used; ++i) values[4 - used + i] = decimalValue(fields[i]);
  normalize();
  m_hours = values[0];
  m_minutes = values[1];
  m_seconds = values[2];
  m_frames = values[3];
  normalize();
  return m_valid;
}

float TimecodeValue::getFrameRate() const {
  float rate = 24.0f;
  frameRateFromRateType(m_rateType, rate);
  return rate;
}

int TimecodeValue::getFramesPerSecond() const { return framesPerSecondOf(m_rateType); }

int TimecodeValue::getTotalFrames() const {
  const int64_t seconds = (static_cast<int64_t>(m_hours) * 60 + m_minutes) * 60 + m_seconds;
  return wrap(seconds * getFramesPerSecond() + m_frames);
}

int TimecodeValue::getFrameRateDigits() const {
  int digits = 0;
  for (int rate = static_cast<int>(getFrameRate()); rate > 0; rate /= 10) ++digits;
  return digits;
}

std::string TimecodeValue::toString() const {
  if (!m_valid) return "--:--:--.--";
  return formatString("%02d:%02d:%02d.%02d", m_hours, m_minutes, m_seconds, m_frames);
}

std::string TimecodeValue::toStringWithSeparator(char separator) const {
  if (!m_valid) return formatString("--:--:--%c--", separator);
  return formatString("%02d:%02d:%02d%c%0*d", m_hours, m_minutes, m_seconds, separator, getFrameRateDigits(),
                      m_frames);
}

TimecodeValue TimecodeValue::add(const TimecodeValue& a, const TimecodeValue& b) {
  TimecodeValue result;
  result.m_rateType = a.m_rateType;
  // The sum wraps at midnight: 23:00:00.00 plus 02:00:00.00 gives 01:00:00.00. The frames of b are
  // counted at its own rate, hence the rate check that follows.
  result.setFromFrameCount(wrap(static_cast<int64_t>(a.getTotalFrames()) + b.getTotalFrames()), a.m_rateType);
  if (!(a.m_valid && b.m_valid && a.getFramesPerSecond() == b.getFramesPerSecond())) result.m_valid = false;
  return result;
}

// Negating b gives its distance to midnight, and the addition wraps round: 10 seconds minus 1
// second is 00:00:10.00 plus 23:59:59.00, which is 00:00:09.00.
TimecodeValue TimecodeValue::subtract(const TimecodeValue& a, const TimecodeValue& b) { return add(a, negate(b)); }

TimecodeValue TimecodeValue::plusFrames(const TimecodeValue& a, int n) {
  TimecodeValue result;
  result.m_rateType = a.m_rateType;
  result.setFromFrameCount(wrap(static_cast<int64_t>(a.getTotalFrames()) + n), a.m_rateType);
  return result;
}

TimecodeValue TimecodeValue::minusFrames(const TimecodeValue& a, int n) {
  return plusFrames(a, wrap(-static_cast<int64_t>(n)));
}

TimecodeValue TimecodeValue::negate(const TimecodeValue& a) {
  TimecodeValue result;
  result.m_rateType = a.m_rateType;
  result.m_hours = wrap(-static_cast<int64_t>(a.m_hours));
  result.m_minutes = wrap(-static_cast<int64_t>(a.m_minutes));
  result.m_seconds = wrap(-static_cast<int64_t>(a.m_seconds));
  result.m_frames = wrap(-static_cast<int64_t>(a.m_frames));
  result.normalize();
  return result;
}

bool TimecodeValue::operator==(const TimecodeValue& other) const {
  // Stricter than the ordering operators, which compare total frames: 00:00:01.00 at 24 and
  // 00:00:00.24 at 25 both count 24 frames, so neither is less, yet they are not equal.
  return m_hours == other.m_hours && m_minutes == other.m_minutes && m_seconds == other.m_seconds &&
         m_frames == other.m_frames && m_rateType == other.m_rateType && m_valid == other.m_valid;
}

std::ostream& operator<<(std::ostream& out, const TimecodeValue& value) { return out << value.toString(); }
