/*
 * Converts timecodes between packed BCD words, frame counts and several text forms. Most paths
 * meet in two helpers: decodeField takes one two-digit field out of a word, and packFields builds
 * a word from four numbers. Neither checks its input, so callers with doubtful text should ask
 * isValidTimecodeText first.
 */
#include "metadata/TimecodeBcd.h"

#include <cctype>
#include <cstdlib>

#include "base/StringFunctions.h"

namespace {

// The byte 0x23 gives 2 * 10 + 3 = 23. Nibbles above 9 are not refused: 0xFF gives 165.
int decodeField(uint32_t word, int shift) {
  return static_cast<int>((word >> (shift + 4)) & 0xF) * 10 + static_cast<int>((word >> shift) & 0xF);
}

// v + (v / 10) * 6 is the BCD byte for 0..99; other values are packed all the
// same and give a word that is not BCD.
uint32_t packField(int v) {
  return static_cast<uint32_t>(v + (v / 10) * 6);
}

uint32_t packFields(int hours, int minutes, int seconds, int frames) {
  return packField(hours) << 24 | packField(minutes) << 16 | packField(seconds) << 8 | packField(frames);
}

char hexDigit(unsigned nibble) {
  return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

}  // namespace

std::string timecodeBcdToText(uint32_t word) {
  return formatString("%02i:%02i:%02i:%02i", decodeField(word, 24), decodeField(word, 16),
                      decodeField(word, 8), decodeField(word, 0));
}

// At rate 24, frame 86399 is second 3599 with 23 frames left, so the word is 0x00595923.
uint32_t frameCountToTimecodeBcd(int frame, int rate) {
  if (frame < 0 || rate <= 0) return 0;
  const int seconds = frame / rate;
  return packFields(seconds / 3600, (seconds / 60) % 60, seconds % 60, frame % rate);
}

std::string frameCountToTimecodeText(int frame, int rate) {
  // Tested here because the word 0 would otherwise print as a real time. A negative frame does
  // print as "00:00:00:00".
  if (rate <= 0) return "??:??:??:??";
  return timecodeBcdToText(frameCountToTimecodeBcd(frame, rate));
}

bool isValidTimecodeText(const std::string& text, int rate) {
  // The length test comes first, which keeps the fixed indexes below in range.
  if (rate <= 0 || text.size() != 11) return false;
  if (text[2] != ':' || text[5] != ':') return false;
  if (text[8] != ':' && text[8] != ';' && text[8] != '.') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  auto field = [&](int at) { return std::atoi(text.substr(at, 2).c_str()); };
  return static_cast<unsigned>(field(0)) <= 23 && static_cast<unsigned>(field(3)) <= 59 &&
         static_cast<unsigned>(field(6)) <= 59 && field(9) < rate;
}

uint32_t timecodeTextToBcd(const std::string& text) {
  // Going through c_str cuts the copy at an embedded NUL, so the length test counts real
  // characters. Index 10 is the last one read, hence at least 11 are needed.
  const std::string measured(text.c_str());
  if (measured.size() <= 10) return 0;
  auto field = [&](int at) { return (measured[at] - '0') * 10 + (measured[at + 1] - '0'); };
  return packFields(field(0), field(3), field(6), field(9));
}

void timecodeBcdToFields(uint32_t word, int* hours, int* minutes, int* seconds, int* frames) {
  if (hours == nullptr || minutes == nullptr || seconds == nullptr || frames == nullptr) return;
  *hours = decodeField(word, 24);
  *minutes = decodeField(word, 16);
  *seconds = decodeField(word, 8);
  *frames = decodeField(word, 0);
}

void timecodeFieldsToBcd(int hours, int minutes, int seconds, int frames, uint32_t* word) {
  if (word != nullptr) *word = packFields(hours, minutes, seconds, frames);
}

int timecodeBcdToFrameCount(uint32_t word, int rate) {
  // Unsigned arithmetic makes an overflow wrap instead of being undefined. The word 0x01000000 at
  // rate 24 gives 3600 * 24 = 86400.
  const uint32_t seconds = (static_cast<uint32_t>(decodeField(word, 24)) * 60 + decodeField(word, 16)) * 60 +
                           decodeField(word, 8);
  return static_cast<int>(seconds * static_cast<uint32_t>(rate) + static_cast<uint32_t>(decodeField(word, 0)));
}

// Digits are written from the right, so the high ones are lost when space is short: 12345 with
// capacity 4 and width 5 gives "345", while 7 with width 3 and enough room gives "007".
int formatFixedDigits(char* buffer, int capacity, int value, int width) {
  const int n = capacity - 1 < width ? capacity - 1 : width;
  buffer[n] = '\0';
  for (int i = n - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return n;
}

int timecodeBcdToDashedText(char* buffer, int capacity, uint32_t word) {
  if (capacity < 14) return 0;
  int at = 0;
  for (int nibble = 7; nibble >= 0; --nibble) {
    buffer[at++] = static_cast<char>('0' + ((word >> (4 * nibble)) & 0xF));
    // A dash follows nibbles 6, 4 and 2, so 0x01020304 becomes "01-02-03-04" and the length is 11.
    if (nibble % 2 == 0 && nibble > 0) buffer[at++] = '-';
  }
  buffer[at] = '\0';
  return at;
}

int wordToBinaryText(char* buffer, int capacity, uint32_t word) {
  if (capacity < 34) return 0;
  for (int bit = 31; bit >= 0; --bit) buffer[31 - bit] = (word >> bit) & 1 ? '1' : '0';
  buffer[32] = '\0';
  return 32;
}

// The nibbles of each byte are swapped: 0x12345678 becomes "-21-43-65-87", 12 characters with a
// leading dash.
int userBitsToText(char* buffer, int capacity, uint32_t word) {
  if (capacity < 14) return 0;
  int at = 0;
  for (int byte = 3; byte >= 0; --byte) {
    const unsigned value = (word >> (8 * byte)) & 0xFF;
    buffer[at++] = '-';
    buffer[at++] = hexDigit(value & 0xF);
    buffer[at++] = hexDigit(value >> 4);
  }
  buffer[at] = '\0';
  return at;
}
