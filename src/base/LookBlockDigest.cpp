/*
 * Computes the MD5 of the block behind its seal, then stores it in the block or compares it with
 * the one there.
 */
#include "base/LookBlockDigest.h"

#include <cstring>

#include "base/Md5.h"

namespace {

void digestOfBlock(const uint8_t* block, size_t size, uint8_t digest[Md5::kDigestSize]) {
  Md5 md5;
  md5.update(block + LookBlockDigest::kStart, size - LookBlockDigest::kStart);
  md5.finish(digest);
}

}  // namespace

void LookBlockDigest::seal(uint8_t* block, size_t size) {
  // Also keeps size - kStart from wrapping round to a huge length.
  if (size < kStart) return;
  digestOfBlock(block, size, block + kOffset);
}

bool LookBlockDigest::matches(const uint8_t* block, size_t size) {
  if (size < kStart) return false;
  uint8_t digest[Md5::kDigestSize];
  digestOfBlock(block, size, digest);
  return std::memcmp(digest, block + kOffset, Md5::kDigestSize) == 0;
}
