#pragma once

#include <cstddef>
#include <cstdint>

// The seal of a "KOVLUT3D" look block: the MD5 of its bytes from 36 to the
// end, stored at byte 20. The colour core refuses a block whose seal does not
// match, so every writer seals after its last change and every reader of
// clip data checks the same way.
class LookBlockDigest {
 public:
  // Where the digest lies, and where the bytes it covers begin.
  static constexpr size_t kOffset = 20;
  static constexpr size_t kStart = 36;

  // A block shorter than kStart has no room for a seal: seal leaves it
  // alone and matches says no.
  static void seal(uint8_t* block, size_t size);
  static bool matches(const uint8_t* block, size_t size);
};
