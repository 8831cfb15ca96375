#pragma once

#include <cstdint>

namespace Tobel {

// A caller's memory block that a matrix can view without owning it:
// L lines of C elements need L * (C * sizeof(T) + offs) bytes.
struct MemBuffer {
  void* memstart = nullptr;
  uint64_t size = 0;
  int32_t offs = 0;
};

}  // namespace Tobel
