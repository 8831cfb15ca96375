#pragma once

#include "tobel/MemDescriptor.h"
#include "tobel/MemLayout.h"

namespace Tobel {

// The descriptor type that matrices share; it records the geometry of the
// matrix its block was made for.
class MatrixMemDescriptor : public Kova::Memory::MemDescriptor {
 public:
  MatrixMemDescriptor(uint64_t bytes, Kova::Memory::MemAllocator& allocator);
  // A view of a caller's block (never freed by the library).
  MatrixMemDescriptor(void* mem, uint64_t size);
  ~MatrixMemDescriptor() override;

  MemLayout m_layout;
};

}  // namespace Tobel
