#pragma once
// The seal of a "KOVLUT3D" look block as the clip library computes it: the
// MD5 of the bytes from 36 to the end, stored at byte 20, which the colour
// core checks before it takes the block.
#include <cstddef>
#include <cstdint>

namespace KovaFileIO {

// A block shorter than 36 bytes has no room for a seal: sealing leaves it
// alone and it never matches.
void sealLookBlock(uint8_t* block, size_t size);
bool lookBlockSealMatches(const uint8_t* block, size_t size);

}  // namespace KovaFileIO
