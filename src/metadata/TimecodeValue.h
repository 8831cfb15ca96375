#pragma once

#include <iosfwd>
#include <string>

class ErrorValue;

// A time-of-day timecode at 24 (rate type 1), 25 (2) or 30 (3) frames per
// second, kept normalised. Any other rate type counts as -1 frames per
// second in all arithmetic. No drop-frame rule is applied.
class TimecodeValue {
 public:
  // Rounds to the nearest integer; 24, 25 and 30 give types 1, 2 and 3, any
  // other rate type 0 and an error.
  static ErrorValue rateTypeFromFrameRate(float framesPerSecond, int& rateType);
  // 24, 25 or 30; any other type gives 24 and an error.
  static ErrorValue frameRateFromRateType(int rateType, float& framesPerSecond);

  TimecodeValue() = default;
  explicit TimecodeValue(int rateType);
  TimecodeValue(int hours, int minutes, int seconds, int frames, int rateType);
  TimecodeValue(int frameCount, int rateType);
  TimecodeValue(const std::string& text, int rateType);

  void set(int hours, int minutes, int seconds, int frames, int rateType);
  void setRateType(int rateType);
  void setFromFrameCount(int count, int rateType);
  // Reads "hh:mm:ss:ff", "hh:mm:ss.ff", "hh:mm:ss;ff", digit runs such as
  // "10000012" and shorter forms ("12" sets the frames); returns isValid().
  bool parse(const std::string& text, int rateType);
  void setValid(bool valid) { m_valid = valid; }

  int getHours() const { return m_hours; }
  int getMinutes() const { return m_minutes; }
  int getSeconds() const { return m_seconds; }
  int getFrames() const { return m_frames; }
  int getRateType() const { return m_rateType; }
  bool isValid() const { return m_valid; }
  // 24 for an unsupported rate type.
  float getFrameRate() const;
  // 24, 25, 30, or -1 for an unsupported rate type.
  int getFramesPerSecond() const;
  int getTotalFrames() const;
  int getFrameRateDigits() const;

  // "hh:mm:ss.ff", or "--:--:--.--" when not valid.
  std::string toString() const;
  // "hh:mm:ss", the separator and the frames, or dashes when not valid.
  std::string toStringWithSeparator(char separator) const;

  // a's rate type; valid only when both are valid at equal frame rates.
  static TimecodeValue add(const TimecodeValue& a, const TimecodeValue& b);
  static TimecodeValue subtract(const TimecodeValue& a, const TimecodeValue& b);
  static TimecodeValue plusFrames(const TimecodeValue& a, int n);
  static TimecodeValue minusFrames(const TimecodeValue& a, int n);
  static TimecodeValue negate(const TimecodeValue& a);

  bool operator==(const TimecodeValue& other) const;
  bool operator!=(const TimecodeValue& other) const { return !(*this == other); }
  // Ordered by total frame counts, each at its own rate.
  bool operator<(const TimecodeValue& other) const { return getTotalFrames() < other.getTotalFrames(); }
  bool operator<=(const TimecodeValue& other) const { return getTotalFrames() <= other.getTotalFrames(); }
  bool operator>(const TimecodeValue& other) const { return getTotalFrames() > other.getTotalFrames(); }
  bool operator>=(const TimecodeValue& other) const { return getTotalFrames() >= other.getTotalFrames(); }

 private:
  static int framesPerSecondOf(int rateType);
  void normalize();
  void storeRateType(int rateType);

  int m_hours = 0;
  int m_minutes = 0;
  int m_seconds = 0;
  int m_frames = 0;
  int m_rateType = 0;
  bool m_valid = true;
};

std::ostream& operator<<(std::ostream& out, const TimecodeValue& value);
