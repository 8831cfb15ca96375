#pragma once

// Plane steps the RGB image classes share. Included by the library's
// sources only.

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/matrix.h"

namespace Tobel::detail {

// Each plane gets its own allocator (the block keeps a clone of it); the
// alignment is checked before the plane changes. Sizes of 0 or less leave
// the plane empty.
template <class T>
void allocatePlane(matrix<T>& plane, int32_t lines, int32_t columns, const Alignment& align) {
  const Alignment checked(align);
  Kova::Memory::StandardMemAllocator allocator;
  if (lines > 0 && columns > 0) plane.initialize(lines, columns, checked, allocator);
}

// The throwing plane adjust, with the plane's own allocator.
template <class T>
bool adjustPlane(matrix<T>& plane, int32_t lines, int32_t columns, const Alignment& align) {
  const Alignment checked(align);
  Kova::Memory::StandardMemAllocator allocator;
  return plane.adjustOrThrow(lines, columns, checked, allocator);
}

// The reporting plane adjust; a failure comes back with the position given.
template <class T>
ErrorValue tryAdjustPlane(matrix<T>& plane, int32_t lines, int32_t columns, const Alignment& align, int position) {
  const Alignment checked(align);
  Kova::Memory::StandardMemAllocator allocator;
  const ErrorValue result = plane.adjust(lines, columns, checked, allocator);
  if (!result.isError) return result;
  return ErrorValue(result.code, "%s\n  (called by %s:%d)", result.message.c_str(), "VendiMatrixIP", position);
}

}  // namespace Tobel::detail
