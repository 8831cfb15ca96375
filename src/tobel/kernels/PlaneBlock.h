#pragma once

#include <cstddef>
#include <cstdint>

// Three 16-bit planes that share one pitch, as the buffer kernels take them:
// sizes and pitches in bytes, MaxX and MaxY in pixels and lines.
struct PlaneBlock {
  const void* buffer[3];
  size_t size;
  size_t pitch;
  size_t maxX;
  size_t maxY;
};

// The roles of a kernel's plane blocks, in the order of their check codes.
enum PlaneRole { InPlanes = 0, OutPlanes = 1, ShdPlanes = 2 };

// Runs the argument checks of a buffer kernel over blocks[0..count-1] (input,
// output and optionally shading): alignment of every buffer (null passes) and
// pitch to 16 bytes, ValidX and ValidY within every block, pitches of at least
// 2 x ValidX bytes and sizes of at least 2 x MaxX + pitch x (MaxY - 1) bytes.
// The first failure prints "<name>: <what>\n" and returns its code: -1..-9 for
// the buffers (R, G, B of each block), -10..-12 for the pitches, -13..-15 and
// -16..-18 for ValidX and ValidY, -19..-21 for the pitches against ValidX and
// -22..-24 for the sizes. 0 when all pass.
int checkPlaneBlocks(const char* name, const PlaneBlock blocks[], int count, size_t validX, size_t validY);

// The byte step between lines of a pitch: rounded down to whole samples.
inline size_t lineStep(size_t pitch) { return pitch & ~static_cast<size_t>(1); }

inline const uint16_t* planeLine(const void* buffer, size_t pitch, size_t y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const char*>(buffer) + lineStep(pitch) * y);
}

inline uint16_t* planeLine(void* buffer, size_t pitch, size_t y) {
  return reinterpret_cast<uint16_t*>(static_cast<char*>(buffer) + lineStep(pitch) * y);
}
