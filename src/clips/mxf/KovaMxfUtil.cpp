// Small stateless routines: alignment, rate codes, time stamps, UUIDs, BER
// sizes, byte search and frame counts as time code.
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "clips/mxf/kovamxf.h"

namespace {

// The mask arithmetic needs a power of two as alignment. A value that is already aligned comes
// back unchanged, whatever the minimum gap, since no gap arises.
template <typename T>
void align_up(T* value, uint32_t alignment, uint32_t minimum_gap, const char* function) {
  if (!value) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return;
  }
  if (alignment == 0) {
    kovamxf_log(2, "Warning: invalid alignment, probable internal error");
    return;
  }
  T mask = T(alignment - 1);
  if ((*value & mask) == 0) return;
  // With alignment 512 and minimum gap 20, 1000 becomes 1024 (gap 24), but 1010 would leave only
  // 14 bytes and moves on to 1536. This keeps room for a fill item, which cannot be shorter than
  // its own header.
  T rounded = (*value + mask) & ~mask;
  while (rounded - *value < T(minimum_gap)) rounded += T(alignment);
  *value = rounded;
}

// Rounds down to a power-of-two alignment and optionally reports what was cut off: 1000 at
// alignment 512 gives 512, remainder 488. Alignment 0 leaves the value alone and reports 0.
template <typename T>
void align_down(T* value, uint32_t alignment, uint32_t* remainder, const char* function) {
  if (!value) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return;
  }
  if (alignment == 0) {
    kovamxf_log(2, "Warning: invalid alignment, probable internal error");
    if (remainder) *remainder = 0;
    return;
  }
  T rounded = *value & ~T(alignment - 1);
  // Has to be taken before the value is overwritten.
  if (remainder) *remainder = uint32_t(*value - rounded);
  *value = rounded;
}

// Two decimal digits, one per nibble: 59 becomes 0x59. Holds for 0 to 99.
uint32_t bcd(uint32_t x) { return (x / 10) << 4 | (x % 10); }

}  // namespace

void kovamxf_align_size32(uint32_t* value, uint32_t alignment, uint32_t minimum_gap) {
  align_up(value, alignment, minimum_gap, __func__);
}

void kovamxf_align_size64(int64_t* value, uint32_t alignment, uint32_t minimum_gap) {
  align_up(value, alignment, minimum_gap, __func__);
}

void kovamxf_align_offset32(uint32_t* value, uint32_t alignment, uint32_t* remainder) {
  align_down(value, alignment, remainder, __func__);
}

void kovamxf_align_offset64(uint64_t* value, uint32_t alignment, uint32_t* remainder) {
  align_down(value, alignment, remainder, __func__);
}

uint8_t kovamxf_get_st0326_rate(const uint32_t* edit_rate) {
  if (!edit_rate) {
    kovamxf_log(0, "Error: %s called with zero pointer", __func__);
    return 0;
  }
  if (edit_rate[1] == 0) {
    kovamxf_log(0, "Error: %s called with invalid denominator", __func__);
    return 0;
  }
  // Thousandths of a frame per second, cut off rather than rounded: 24000/1001 gives 23976 and
  // 30000/1001 gives 29970, so the fractional rates match their cases exactly.
  uint32_t rate = uint32_t(edit_rate[0] * 1000u) / edit_rate[1];
  switch (rate) {
    case 23976: return 3;
    case 24000: return 2;
    case 25000: return 4;
    case 29970: return 7;
    case 30000: return 6;
    case 48000: return 8;
    case 50000: return 10;
    case 59940: return 13;
    case 60000: return 12;
    default:
      kovamxf_log(0, "Error: %s called with unknown rate %u", __func__, rate);
      return 0;
  }
}

void kovamxf_unixtime_to_timestamp(uint8_t* destination, int64_t seconds) {
  if (!destination) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm broken{};
  // The year has to fit the two bytes it is stored in. On failure the destination is left as it
  // was.
  if (!gmtime_r(&t, &broken) || broken.tm_year + 1900 < 0 || broken.tm_year + 1900 > 65535) {
    kovamxf_log(0, "Error: %s time conversion failed", __func__);
    return;
  }
  uint32_t year = uint32_t(broken.tm_year + 1900);
  // Year in big-endian order: 2024 is 0x07E8, stored as 07 E8.
  destination[0] = uint8_t(year >> 8);
  destination[1] = uint8_t(year);
  // tm_mon counts from 0, the stored month from 1.
  destination[2] = uint8_t(broken.tm_mon + 1);
  destination[3] = uint8_t(broken.tm_mday);
  destination[4] = uint8_t(broken.tm_hour);
  destination[5] = uint8_t(broken.tm_min);
  destination[6] = uint8_t(broken.tm_sec);
  destination[7] = 0;
}

void kovamxf_get_uuid_linux(uint8_t* uuid) {
  if (!uuid) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return;
  }
  int fd = open("/proc/sys/kernel/random/uuid", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    kovamxf_log(0, "Error: %s device open failed", __func__);
    return;
  }
  char text[40] = {};
  // The kernel gives 36 characters and a line feed, so a full read is 37 bytes.
  ssize_t got = read(fd, text, 37);
  close(fd);
  if (got != 37) {
    kovamxf_log(0, "Error: %s device read failed", __func__);
    return;
  }
  int position = 0;
  for (int i = 0; i < 16 && position < 36; ++i) {
    // Sixteen digit pairs and four dashes make up the 36 characters; each dash stands in front of
    // a pair and is stepped over here.
    if (text[position] == '-') ++position;
    unsigned int byte = 0;
    char pair[3] = {text[position], text[position + 1], 0};
    if (std::sscanf(pair, "%02x", &byte) != 1) {
      kovamxf_log(0, "Error: %s parsing uuid failed at %d", __func__, position);
      return;
    }
    uuid[i] = uint8_t(byte);
    position += 2;
  }
  // Replaces the version nibble by 1 and keeps the lower four bits: 0x4a becomes 0x1a.
  uuid[6] = uint8_t((uuid[6] & 0x0f) | 0x10);
}

// Gives the shortest of the field sizes 1, 2, 4 and 8, first byte included. Three is not used, so
// 256 already takes 4 bytes. A length needing more than seven value bytes gives 0, which callers
// must treat as failure.
uint32_t kovamxf_minimum_ber_field_length(uint64_t length) {
  if (length <= 127) return 1;
  if (length <= 255) return 2;
  if (length <= 16777215) return 4;
  if (length <= 72057594037927935ull) return 8;
  kovamxf_log(0, "%s: invalid length %" PRIu64, __func__, length);
  return 0;
}

const uint8_t* kovamxf_search_bytes(const uint8_t* buffer, uint64_t length, const uint8_t* pattern,
                                    uint64_t pattern_length) {
  // Returns the first match or null. An empty pattern matches at the start of the buffer.
  if (!buffer || !pattern || pattern_length > length) return nullptr;
  for (uint64_t i = 0; i + pattern_length <= length; ++i)
    if (std::memcmp(buffer + i, pattern, pattern_length) == 0) return buffer + i;
  return nullptr;
}

uint32_t kovamxf_frames_to_timecode(uint32_t rate, int drop_frame, uint32_t frames) {
  // The rate is in thousandths and becomes the nominal whole rate: 29970 gives 29971 * 1001 /
  // 1000000 = 30, and 25000 gives 25.
  uint32_t fps = uint32_t((uint64_t(rate) + 1) * 1001 / 1000000);
  // No timecode counts at a rate whose frame numbers would not fit the two
  // BCD digits of the frames field, the unset rate (all bits) among them.
  if (fps == 0 || fps > 100) return 0;
  // SMPTE ST 12-1: drop-frame counting skips fps/15 frame numbers (2 at
  // 29.97, 4 at 59.94) at every minute not divisible by ten.
  uint32_t drop = drop_frame ? fps / 15 : 0;
  // At 29.97 drop-frame these are 1798, 17982 and 107892 frames: nine of every ten minutes are two
  // short.
  uint32_t per_minute = fps * 60 - drop;
  uint32_t per_ten_minutes = fps * 600 - 9 * drop;
  uint32_t per_hour = per_ten_minutes * 6;
  uint32_t hours = frames / per_hour;
  uint32_t rest = frames % per_hour;
  uint32_t tens = rest / per_ten_minutes;
  uint32_t within = rest % per_ten_minutes;
  uint32_t minutes = tens * 10;
  uint32_t label = within;  // frame number within the ten minutes, as labelled
  // The first minute of each ten is full length, the later ones are shorter. Frame 1800 at 29.97
  // lies in the first short minute: later is 1, the label 1800 + 2 = 1802, and the result 00:01:00
  // frame 02.
  if (drop && within >= fps * 60) {
    uint32_t later = (within - fps * 60) / per_minute + 1;
    minutes += later;
    label = within + drop * later;
  } else {
    minutes += within / (fps * 60);
  }
  uint32_t in_minute = label % (fps * 60);
  uint32_t seconds = in_minute / fps;
  uint32_t frame = in_minute % fps;
  // Time code wraps at midnight.
  hours %= 24;
  return bcd(hours) << 24 | bcd(minutes) << 16 | bcd(seconds) << 8 | bcd(frame);
}
