#pragma once

#include <string>

// A SMPTE time position: a frame count since 00:00:00:00 at a nominal integer
// rate (rate / 1000 frames a second), the real rate being rate / divisor.
// Drop-frame numbering is folded into the count; the operations that need the
// mode take it as an argument. Drop-frame skips fps / 15 frame numbers at
// every minute not divisible by ten (2 at 29.97, 4 at 59.94). Time code is a
// 24-hour clock: a position reads modulo one day of frame numbers.
class Timecode {
 public:
  Timecode() = default;
  // Throws ErrorValue for an unsupported rate.
  Timecode(int rate, bool dropFrame, int hours, int minutes, int seconds, int frames);

  // Rates 23976, 29970 and 59940 mean the 1000/1001 rates; a rate of 0 or
  // less falls back to 25 fps; any other rate that is not a multiple of 1000
  // is refused with ErrorValue("unsupported fpms").
  void set(int rate, bool dropFrame, int hours, int minutes, int seconds, int frames);

  Timecode& operator+=(int n);
  // A negative result wraps by one day of the numbering given to set().
  Timecode& operator-=(int n);

  void toHMSF(bool dropFrame, int& hours, int& minutes, int& seconds, int& frames) const;
  // HH:MM:SS:FF, or HH;MM;SS;FF in drop-frame mode.
  std::string toString(bool dropFrame) const;

  bool operator==(const Timecode& rhs) const;
  bool operator!=(const Timecode& rhs) const { return !(*this == rhs); }
  // Compares real time.
  bool operator<(const Timecode& rhs) const;
  // The frame difference; throws ErrorValue when the rates differ.
  friend int operator-(const Timecode& lhs, const Timecode& rhs);

  int getRate() const { return rate; }
  int getDivisor() const { return divisor; }
  int getFrames() const { return frames; }

 private:
  int framesPerSecond() const;
  int dropPerMinute() const { return framesPerSecond() / 15; }
  // Frame numbers from 00:00:00:00 to the next midnight.
  int framesPerDay(bool dropFrame) const;

  int rate = 1;
  int divisor = 1;
  int frames = 0;
  // Only the wrap of operator-= needs the numbering the position was set in.
  bool setDropFrame = false;
};
