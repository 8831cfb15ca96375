#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// Printf-style formatting into a string of whatever length the text needs;
// an empty string when the buffer cannot be allocated or formatting fails.
[[gnu::format(printf, 1, 2)]] std::string formatString(const char* format, ...);
std::string formatStringV(const char* format, va_list args);

// Formats into a newly allocated C string handed out through out (free it with
// free()); returns the formatted length, or -1 (out then null) when formatting
// or the allocation fails.
[[gnu::format(printf, 2, 3)]] int formatAlloc(char** out, const char* format, ...);
int formatAllocV(char** out, const char* format, va_list args);

// Replaces every occurrence of from by to, searching on after each inserted
// text; returns the number of replacements (0 for an empty from).
int replaceAll(std::string& text, const std::string& from, const std::string& to);

// The pieces of text between separators, empty pieces included; an empty text
// gives one empty piece. An empty separator gives the whole text as one
// piece.
std::vector<std::string> splitString(const std::string& separator, const std::string& text);

void trimRight(std::string& text);
void trimLeft(std::string& text);
void trim(std::string& text);

// A zero-filled copy of at most n leading characters of source (free it with
// free()); null when it cannot be allocated or source is null.
char* copyPrefix(const char* source, size_t n);

// "0x"/"0X" text is read as hexadecimal, anything else as a signed decimal;
// text that is no number gives 0.
uint32_t parseNumber(const std::string& text);

// floor(log2 n) through the exponent of n as a single-precision value; 0 for
// n <= 0.
int floorLog2(int n);
