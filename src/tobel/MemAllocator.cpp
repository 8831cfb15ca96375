/*
 * Defines the virtual destructor through which owners of a clone delete it.
 */
#include "tobel/MemAllocator.h"

namespace Kova::Memory {

MemAllocator::~MemAllocator() = default;

}  // namespace Kova::Memory
