#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ErrorValue;

// Allocates size + alignment bytes into block and points aligned at the first
// multiple of alignment strictly above block (1 to alignment bytes above it).
// The caller frees block, never aligned. alignment must be a power of two.
// On failure both pointers are null and the result holds the error.
ErrorValue allocateAligned(void** block, void** aligned, size_t size, size_t alignment);

// The text after the last '/' or '\' of path; empty for a null path.
std::string fileNameOnly(const char* path);

// The qualified function name of a signature such as
// "void __cdecl Gui::Object::update(int)": the text between the last blank
// before the first '(' and that '('. A text without '(' is returned whole.
std::string functionNameOnly(const char* signature);

// Hexadecimal dumps to standard output of a window of count bytes of the
// size-byte buffer data, placed around position: 16 bytes a line, each line
// "<address> [+<offset>]:" followed by four groups of four bytes, as single
// bytes, pairs or four-byte groups. Nothing past the buffer is read; a short
// last line is padded with blanks.
void printHexBytes(const unsigned char* data, size_t size, size_t count,
                   const unsigned char* position);
void printHexWords(const unsigned char* data, size_t size, size_t count,
                   const unsigned char* position);
void printHexLongs(const unsigned char* data, size_t size, size_t count,
                   const unsigned char* position);

// Element i becomes start + i * increment, wrapping in the element's width.
// A verbose value above 0 prints the fill's arguments first. Returns count.
size_t fillTestPattern8(uint8_t* buffer, size_t count, unsigned increment, unsigned start,
                        int verbose);
size_t fillTestPattern16(uint16_t* buffer, size_t count, unsigned increment, unsigned start,
                         int verbose);
size_t fillTestPattern32(int32_t* buffer, size_t count, unsigned increment, unsigned start,
                         int verbose);
