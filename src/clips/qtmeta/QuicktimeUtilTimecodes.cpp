/*
 * Gives each frame of a movie its time code, once counted from the clip's own start code and once
 * from zero. The start frame number is read from the file, a counting rate is chosen from the
 * project key or the timecode track, and the number is split into clock fields from which a
 * Timecode counts on. The static keys must already be loaded, because the choice of rate depends
 * on them. Failures are reported and end the computation before the lists are changed.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>

#include "clips/qtmeta/BigEndian.h"
#include "clips/qtmeta/MoovParser.h"
#include "clips/qtmeta/ProjectRate.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/qtmeta/Timecode.h"

namespace {

constexpr const char* kProjectFpsKey = "com.kova.camera.ProjectFps";
constexpr const char* kNoVector = "Failed to compute timecode vector, accordingly.\n";

// Pads to ten columns so the reported values line up; a longer label is left whole, as resize
// would otherwise cut it.
std::string padded(const char* label) {
  std::string text(label);
  text.resize(std::max<size_t>(text.size(), 10), ' ');
  return text;
}

// The rate is in thousandths, 24000 for 24 frames a second, unlike the fps used elsewhere here.
Timecode timecodeAt(int rate, const QuicktimeUtil::TimecodeFields& fields, bool drop) {
  return Timecode(rate, drop, fields.hours, 10 * fields.tensOfMinutes + fields.minuteUnits, fields.seconds,
                  fields.frames);
}

}  // namespace

bool QuicktimeUtil::readStartTimecodeFrame(uint32_t& frame, bool& drop) {
  uint32_t offset = 0;
  if (!forwardedParser().findTimecodeSample(offset, drop)) return false;
  // Moves the position of the shared file handle and does not restore it.
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    report(4, "Cannot seek to pos: " + std::to_string(offset) + "\n");
    return false;
  }
  unsigned char sample[4];
  if (std::fread(sample, 1, 4, file) != 4) return false;
  frame = readBigEndian32(sample);
  return true;
}

// Drop-frame numbering skips fps / 15 frame numbers at every minute that is
// not a multiple of ten (two at 29.97, four at 59.94), as Timecode counts.
QuicktimeUtil::TimecodeFields QuicktimeUtil::framesToTimecodeFields(int fps, uint32_t frame, bool drop) {
  const int64_t perDay = int64_t{fps} * 86400;
  // Wraps at midnight. fps must be above zero, since it divides here and below.
  int64_t n = frame % perDay;
  TimecodeFields fields{};
  int64_t hours = 0;
  int64_t minutes = 0;
  if (!drop) {
    // The day's frames divided by 24, 144 and 1440 are those of an hour, ten minutes and one
    // minute: at 25 fps 90000, 15000 and 1500.
    hours = n / (perDay / 24);
    n -= hours * (perDay / 24);
    fields.tensOfMinutes = static_cast<int>(n / (perDay / 144));
    n -= fields.tensOfMinutes * (perDay / 144);
    fields.minuteUnits = static_cast<int>(n / (perDay / 1440));
    n -= fields.minuteUnits * (perDay / 1440);
    fields.seconds = static_cast<int>(n / fps);
    fields.frames = static_cast<int>(n - int64_t{fields.seconds} * fps);
    fields.hours = static_cast<int>(hours);
    return fields;
  }
  const int64_t d = fps / 15;
  // In an hour 54 of the 60 minutes drop numbers, so at 30 fps it has 108000 - 108 = 107892
  // frames.
  const int64_t perHour = int64_t{fps} * 3600 - 54 * d;
  hours = (n / perHour) % 24;
  const int64_t r = n - perHour * hours;
  // Adds back the dropped numbers before dividing by a full minute. At 30 fps frame 1800 becomes
  // 1802, which is minute 1; two numbers were dropped by then, so the result is 00;01;00;02.
  minutes = (r + d * (r / (int64_t{fps} * 60)) - d * (r / (int64_t{fps} * 600))) / (int64_t{fps} * 60);
  fields.tensOfMinutes = static_cast<int>(minutes / 10);
  fields.minuteUnits = static_cast<int>(minutes % 10);
  const int64_t dropped = d * (54 * hours + minutes - minutes / 10);
  const int64_t seconds = (n - int64_t{fps} * 60 * (60 * hours + minutes) + dropped) / fps;
  fields.seconds = static_cast<int>(seconds);
  fields.frames = static_cast<int>(n + dropped - int64_t{fps} * (60 * (60 * hours + minutes) + seconds));
  fields.hours = static_cast<int>(hours);
  return fields;
}

void QuicktimeUtil::appendTimecodes(std::vector<std::string>& list, int rate, const TimecodeFields& start,
                                    int64_t count, bool drop) {
  Timecode timecode = timecodeAt(rate, start, drop);
  // The guard matters because a negative count cast to size_t would request an enormous
  // reservation; the loop itself does nothing for it.
  if (count > 0) list.reserve(list.size() + static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    list.push_back(timecode.toString(drop));
    timecode += 1;
  }
}

// The rate and the start frame of the time codes; false, with the reports,
// when there is none. A camera movie counts at its project rate (halved for
// interlaced video), its 60 fps start frame counted at 30 and so doubled; a
// movie of another tool has no project rate and counts at its timecode
// track's own rate.
bool QuicktimeUtil::computeStartTimecode(int& fps, uint32_t& start, bool& doubled) {
  bool drop = false;
  const bool found = readStartTimecodeFrame(start, drop);
  dropFrame = drop;
  if (!found) {
    report(4, "Failed to retrieve start timecode from moov atom.\n");
    report(4, kNoVector);
    return false;
  }
  doubled = false;
  const auto fpsKey = keyMap.find(kProjectFpsKey);
  const bool projectRate = fpsKey != keyMap.end() && !fpsKey->second.empty();
  // If the track has no readable rate either, control goes on to the project rate with an empty
  // text.
  if (!projectRate && forwardedParser().readTimecodeFramesPerSecond(fps)) return true;
  if (!projectTimecodeRate(fps)) {
    report(4, kNoVector);
    return false;
  }
  // Tested after the halving, so interlaced 59.94 counts at 30 and its start is not doubled.
  doubled = fps == 60;
  return true;
}

bool QuicktimeUtil::projectTimecodeRate(int& fps) {
  const auto fpsKey = keyMap.find(kProjectFpsKey);
  const std::string text = fpsKey == keyMap.end() ? std::string() : fpsKey->second;
  const std::optional<uint32_t> projectRate = Clips::readProjectRate(text);
  if (!projectRate) {
    report(4, "Invalid project frame rate \"" + text + "\".\n");
    return false;
  }
  // The project rate is in thousandths and is rounded to whole frames: 23976 gives 24 and 59940
  // gives 60.
  fps = static_cast<int>(*projectRate / 1000.0 + 0.5);
  unsigned char fields[2] = {0, 0};
  if (!getFieldInfo(fields)) {
    // Not fatal: the rate is then used unhalved, as for progressive video.
    report(4, "Failed to differentiate interlaced from progressive.\n");
  } else if (fields[0] == 2) {
    // Printed on purpose, not left over from debugging: scripts that run the
    // program read this line to learn the clip is interlaced.
    std::cout << "INTERLACED" << std::endl;
    fps /= 2;
  }
  // Catches rates that round to 0 as well as a rate of 1 that was halved; a zero would be a
  // divisor later.
  if (fps == 0) {
    report(4, "Invalid project frame rate \"" + text + "\".\n");
    return false;
  }
  return true;
}

void QuicktimeUtil::computeTimecodes(int64_t frameCount) {
  int fps = 0;
  uint32_t start = 0;
  bool doubled = false;
  if (!computeStartTimecode(fps, start, doubled)) return;
  const uint64_t perDay = uint64_t(fps) * 86400;
  // Doubled in 64 bits because twice a 32-bit frame number may not fit. At 60 fps a start of
  // 108000 becomes 216000, which is 01:00:00:00.
  const uint64_t first = (doubled ? 2 * uint64_t{start} : start) % perDay;
  const TimecodeFields startFields = framesToTimecodeFields(fps, static_cast<uint32_t>(first), dropFrame);
  report(1, padded("StartTC") + timecodeAt(fps * 1000, startFields, dropFrame).toString(dropFrame) + " (" +
                std::to_string(start) + ")\n");
  timecodes.clear();
  relativeTimecodes.clear();
  // Both lists get the same number of entries, so one index means the same frame in either.
  appendTimecodes(relativeTimecodes, fps * 1000, TimecodeFields{}, frameCount, dropFrame);
  appendTimecodes(timecodes, fps * 1000, startFields, frameCount, dropFrame);
  if (!timecodes.empty()) report(1, padded("EndTC") + timecodes.back() + "\n");
}
