#pragma once

#include <cstdint>
#include <string>

// Conversions of the packed BCD timecode word of DPX headers and camera
// metadata: hours, minutes, seconds and frames as two decimal digits each,
// one nibble per digit, hours in the top byte. No bit is read as a
// drop-frame, colour-frame or field flag.

// "hh:mm:ss:ff"; a field above 99 prints with all its digits.
std::string timecodeBcdToText(uint32_t word);
// 0 for a negative frame or a rate of 0 or below; hours are not wrapped.
uint32_t frameCountToTimecodeBcd(int frame, int rate);
// "??:??:??:??" for a rate of 0 or below.
std::string frameCountToTimecodeText(int frame, int rate);
// True for "hh:mm:ss:ff" (the last separator may be ';' or '.') with hours
// up to 23, minutes and seconds up to 59 and frames below the rate.
bool isValidTimecodeText(const std::string& text, int rate);
// The fields at 0-1, 3-4, 6-7 and 9-10 packed as they are; 0 for a text of
// 10 characters or fewer (up to its first NUL).
uint32_t timecodeTextToBcd(const std::string& text);
// Writes nothing unless all four outputs are given.
void timecodeBcdToFields(uint32_t word, int* hours, int* minutes, int* seconds, int* frames);
void timecodeFieldsToBcd(int hours, int minutes, int seconds, int frames, uint32_t* word);
// ((hours * 60 + minutes) * 60 + seconds) * rate + frames, wrapping in 32 bits.
int timecodeBcdToFrameCount(uint32_t word, int rate);

// The buffer functions write a NUL-terminated text and return its length, or
// 0 without writing anything when the capacity is too small.

// The lowest min(capacity - 1, width) decimal digits of a non-negative value,
// right-aligned with leading zeros.
int formatFixedDigits(char* buffer, int capacity, int value, int width);
// "hh-mm-ss-ff" from the eight nibbles; needs a capacity of 14.
int timecodeBcdToDashedText(char* buffer, int capacity, uint32_t word);
// Bit 31 down to bit 0 as '0' and '1'; needs a capacity of 34.
int wordToBinaryText(char* buffer, int capacity, uint32_t word);
// For each byte from the top: '-', its low nibble, its high nibble in
// upper-case hexadecimal; needs a capacity of 14.
int userBitsToText(char* buffer, int capacity, uint32_t word);
