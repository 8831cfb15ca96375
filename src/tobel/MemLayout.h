#pragma once

#include <cstdint>

namespace Tobel {

// Geometry of a whole matrix: where its first element lies, the line length
// in bytes, its lines and columns and the element size.
struct MemLayout {
  void* memstart = nullptr;
  int32_t memlinelen = 0;
  int32_t dy = 0;
  int32_t dx = 0;
  uint64_t elemsize = 0;
};

}  // namespace Tobel
