/*
 * Converts between clock fields and a single frame count, so that stepping and differences are
 * plain integer arithmetic. Setting a position subtracts the numbers that drop-frame skips, and
 * formatting puts them back, so the same mode must be used for both to get the original fields
 * again. Formatting also reduces the count to one day.
 */
#include "clips/qtmeta/Timecode.h"

#include <cstdint>
#include <iostream>

#include "base/ErrorValue.h"

Timecode::Timecode(int rate, bool dropFrame, int hours, int minutes, int seconds, int frames) {
  set(rate, dropFrame, hours, minutes, seconds, frames);
}

// The two "Timecode::set:" lines on standard output are the program's own
// behaviour, which users and scripts see; they are not debugging leftovers.
void Timecode::set(int newRate, bool dropFrame, int h, int m, int s, int f) {
  int newDivisor = 1000;
  if (newRate <= 0) {
    std::cout << "Timecode::set: Invalid frame rate. Substituting " << 25 << " frames per second instead!"
              << std::endl;
    newRate = 25000;
  } else if (newRate == 23976 || newRate == 29970 || newRate == 59940) {
    newRate = newRate == 23976 ? 24000 : newRate == 29970 ? 30000 : 60000;
    newDivisor = 1001;
  } else if (newRate % 1000 != 0) {
    std::cout << "Timecode::set: Unsupported frame rate of " << newRate << " frames per millisecond" << std::endl;
    throw ErrorValue("unsupported fpms");
  }
  // The members are assigned only after the rate has been accepted, so a refused rate leaves the
  // object as it was.
  rate = newRate;
  divisor = newDivisor;
  setDropFrame = dropFrame;
  const int fps = framesPerSecond();
  frames = f + fps * (3600 * h + 60 * m + s);
  // Counts the minutes that dropped numbers: all so far except each tenth. 01;00;00;00 at 29.97 is
  // 108000 - 2 * 54 = 107892.
  if (dropFrame) frames -= dropPerMinute() * (54 * h + m - m / 10);
}

int Timecode::framesPerSecond() const {
  // A default timecode has no real rate; it counts at one frame a second.
  return rate >= 1000 ? rate / 1000 : 1;
}

int Timecode::framesPerDay(bool dropFrame) const {
  const int d = dropFrame ? dropPerMinute() : 0;
  // At 30 fps this is 2592000 frames, or 2589408 with drop-frame.
  return 24 * (3600 * framesPerSecond() - 54 * d);
}

Timecode& Timecode::operator+=(int n) {
  // The count may run past midnight; toHMSF wraps it when it is read.
  frames += n;
  return *this;
}

Timecode& Timecode::operator-=(int n) {
  frames -= n;
  // The day of the clock, not of real time: at 29.97 a day of real time holds
  // 2589410 frames, which would read 23:58:33 one frame before midnight.
  if (frames < 0) frames += framesPerDay(setDropFrame);
  return *this;
}

void Timecode::toHMSF(bool dropFrame, int& hours, int& minutes, int& seconds, int& outFrames) const {
  const int fps = framesPerSecond();
  const int d = dropFrame ? dropPerMinute() : 0;
  const int perHour = 3600 * fps - 54 * d;
  const int perDay = framesPerDay(dropFrame);
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again: -1 at 30 fps becomes 2591999, or 23:59:59:29.
  const int f = (frames % perDay + perDay) % perDay;
  hours = f / perHour;
  int r = f - perHour * hours;
  // Restores the skipped numbers within the hour. At 29.97 with drop-frame, 17982 gains 2 * 9 = 18
  // and becomes 18000, exactly minute 10.
  r = r + d * (r / (60 * fps)) - d * (r / (600 * fps));
  minutes = r / (60 * fps);
  const int dropped = d * (54 * hours + minutes - minutes / 10);
  const int x = f - 60 * fps * (60 * hours + minutes) + dropped;
  seconds = x / fps;
  outFrames = f - fps * (3600 * hours + 60 * minutes + seconds) + dropped;
}

std::string Timecode::toString(bool dropFrame) const {
  int h = 0, m = 0, s = 0, f = 0;
  toHMSF(dropFrame, h, m, s, f);
  const char separator = dropFrame ? ';' : ':';
  auto two = [](int v) {
    std::string text = std::to_string(v);
    return text.size() < 2 ? "0" + text : text;
  };
  return two(h) + separator + two(m) + separator + two(s) + separator + two(f);
}

bool Timecode::operator==(const Timecode& rhs) const {
  // The drop-frame mode of set() takes no part, but the divisor does: equal counts at 24 and
  // 23.976 are different positions.
  return frames == rhs.frames && rate == rhs.rate && divisor == rhs.divisor;
}

bool Timecode::operator<(const Timecode& rhs) const {
  auto split = [](const Timecode& t, int32_t& q, int32_t& r) {
    // Needs 64 bits: late in the day at 29.97 the count times 1001 exceeds the range of int.
    const int64_t scaled = static_cast<int64_t>(t.frames) * t.divisor;
    q = static_cast<int32_t>(scaled / t.rate);
    r = static_cast<int32_t>(scaled % t.rate);
  };
  int32_t lq = 0, lr = 0, rq = 0, rr = 0;
  split(*this, lq, lr);
  split(rhs, rq, rr);
  return lq != rq ? lq < rq : lr < rr;
}

int operator-(const Timecode& lhs, const Timecode& rhs) {
  // Counts at different rates have different units, so their difference would mean nothing.
  if (lhs.rate != rhs.rate || lhs.divisor != rhs.divisor) throw ErrorValue("fps of lhs and rhs must match.");
  return lhs.frames - rhs.frames;
}
