/*
 * Computes the MD5 of a look block in one helper, so sealing and checking cover the same bytes.
 * The digest is stored ahead of those bytes and does not change its own input.
 */
#include "clips/containers/LookBlockSeal.h"

#include <cstring>
#include <new>

#include "base/LookBlockDigest.h"
#include "clips/mxf/kovamxf.h"

namespace KovaFileIO {
namespace {

void digestOfLookBlock(const uint8_t* block, size_t size, uint8_t digest[16]) {
  kovamxf_md5_context_t md5;
  if (kovamxf_md5_init(&md5) != 0) throw std::bad_alloc();
  // Both callers check the size first; for a shorter block the unsigned subtraction would wrap
  // round.
  kovamxf_md5_update(&md5, block + LookBlockDigest::kStart, size - LookBlockDigest::kStart);
  kovamxf_md5_final(&md5, digest);
}

}  // namespace

void sealLookBlock(uint8_t* block, size_t size) {
  if (size >= LookBlockDigest::kStart) digestOfLookBlock(block, size, block + LookBlockDigest::kOffset);
}

bool lookBlockSealMatches(const uint8_t* block, size_t size) {
  if (size < LookBlockDigest::kStart) return false;
  uint8_t digest[16];
  digestOfLookBlock(block, size, digest);
  return std::memcmp(digest, block + LookBlockDigest::kOffset, sizeof digest) == 0;
}

}  // namespace KovaFileIO
