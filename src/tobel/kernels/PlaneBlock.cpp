/*
 * Checks the buffers, pitches and sizes of up to three plane blocks. Each kind of check runs over
 * all blocks before the next kind starts, so the code returned follows that order, not the block
 * order.
 */
#include "tobel/kernels/PlaneBlock.h"

#include <cstdio>

namespace {

const char* const kRoleName[] = {" In", "Out", "Shd"};
const char kChannel[] = {'R', 'G', 'B'};

bool misaligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 != 0; }

int fail(const char* name, int code, const char* format, const char* role) {
  std::printf("%s: ", name);
  std::printf(format, role);
  return code;
}

// The last line needs only its samples, not a full pitch: maxX 100, pitch 208 and 10 lines need
// 200 + 208 x 9 = 2072 bytes. Zero lines are handled apart because maxY - 1 would wrap.
size_t requiredSize(const PlaneBlock& b) { return b.maxY == 0 ? 0 : 2 * b.maxX + b.pitch * (b.maxY - 1); }

}  // namespace

int checkPlaneBlocks(const char* name, const PlaneBlock blocks[], int count, size_t validX, size_t validY) {
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c)
      if (misaligned(blocks[i].buffer[c])) {
        std::printf("%s: %sBuff%c not aligned to 16 bytes\n", name, kRoleName[i], kChannel[c]);
        // Plane G of the output block gives -(1 + 3 + 1) = -5.
        return -(1 + 3 * i + c);
      }
  for (int i = 0; i < count; ++i)
    if (blocks[i].pitch % 16 != 0) return fail(name, -(10 + i), "%sPitch not aligned to 16 bytes\n", kRoleName[i]);
  for (int i = 0; i < count; ++i)
    if (validX > blocks[i].maxX) return fail(name, -(13 + i), "ValidX > %sMaxX\n", kRoleName[i]);
  for (int i = 0; i < count; ++i)
    if (validY > blocks[i].maxY) return fail(name, -(16 + i), "ValidY > %sMaxY\n", kRoleName[i]);
  for (int i = 0; i < count; ++i)
    if (blocks[i].pitch < 2 * validX) return fail(name, -(19 + i), "%sPitch < ValidX*2\n", kRoleName[i]);
  for (int i = 0; i < count; ++i)
    if (blocks[i].size < requiredSize(blocks[i])) return fail(name, -(22 + i), "%sSize invalid\n", kRoleName[i]);
  return 0;
}
