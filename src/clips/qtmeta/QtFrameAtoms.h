#pragma once

#include <cstdint>
#include <cstdio>

// Loaders of the two per-frame atoms of a camera QuickTime clip, reading at
// the file's current position and leaving it after what they read.

// The 24-byte ProRes frame start: frame size (converted to host order) and
// "icpf", then the first 16 header bytes as in the file. 0, or -2 after
// "ERR: failed to read icpf atom (at file offset %ld)".
int loadIcpfAtomHeader(FILE* file, unsigned char record[24]);

// The frame's 'admd' atom into a 268-byte record: word 0 its size (0 when the
// atom is missing or invalid), word 1 its type, the payload from byte 8 with
// every whole word from byte 12 in host order, 0xFF bytes after the atom.
// 0; -2 when a payload cannot be read, or when the size leaves no room for a
// payload (8 or less).
int loadAdmdAtom(FILE* file, uint32_t record[67]);
