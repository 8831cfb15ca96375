#pragma once

#include <cstdint>
#include <cstdio>

// Diagnostics of a clip's ProRes frames, from the frame start record that
// loadIcpfAtomHeader fills.

// "F%04d %16llu 0x%012llx %12u 'ENCO' WWWWxHHHH 4:2:2" on standard output.
void printIcpfFrameLine(const unsigned char record[24], int frameIndex, uint64_t fileOffset);

// Copies the frame at the file's position into a file named by nameFormat
// (a printf format with exactly one integer conversion, given the frame
// index), bare or wrapped in a single-picture PICT. 0, or -2 with an "ERR: "
// message: frames over 2 MiB, an unusable name format, read, open or write
// failures, and memory shortage.
int writeFrameFile(FILE* clip, const unsigned char record[24], const char* nameFormat, int frameIndex, bool wrap);
