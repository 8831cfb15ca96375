/*
 * Forwards both kinds of block, allocated or caller-owned, to MemDescriptor; m_layout starts with
 * its defaults in either case.
 */
#include "tobel/MatrixMemDescriptor.h"

namespace Tobel {

MatrixMemDescriptor::MatrixMemDescriptor(uint64_t bytes, Kova::Memory::MemAllocator& allocator)
    : MemDescriptor(bytes, allocator) {}

MatrixMemDescriptor::MatrixMemDescriptor(void* mem, uint64_t size) : MemDescriptor(mem, size) {}

MatrixMemDescriptor::~MatrixMemDescriptor() = default;

}  // namespace Tobel
