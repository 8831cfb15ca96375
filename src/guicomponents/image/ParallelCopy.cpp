/*
 * Splits long copies into pieces that the pool and, in the blocking versions, the calling thread
 * work on. parallelCopy and parallelCopyRows return once the bytes are in place. parallelCopyAsync
 * may return earlier, so both buffers must stay valid until its group has been destroyed.
 */
#include "guicomponents/image/ParallelCopy.h"

#include <cstring>

#include "base/TaskGroup.h"
#include "guicomponents/image/PoolParts.h"

namespace GuiComponents {

namespace {

void copyChunk(void* destination, const void* source, size_t count, size_t index) {
  const size_t offset = index * kCopyChunk;
  // The last chunk is cut to what is left: for 5 MiB, index 2 starts at 4 MiB and copies 1 MiB.
  const size_t length = count - offset < kCopyChunk ? count - offset : kCopyChunk;
  std::memcpy(static_cast<char*>(destination) + offset, static_cast<const char*>(source) + offset, length);
}

}  // namespace

void parallelCopy(void* destination, const void* source, size_t count, ThreadPool* pool) {
  // Nothing to copy: an empty buffer may have no address at all, and memcpy
  // must not be given a null one even for no bytes.
  if (count == 0) return;
  if (!pool || count <= kCopyChunk) {
    std::memcpy(destination, source, count);
    return;
  }
  const size_t chunks = (count + kCopyChunk - 1) / kCopyChunk;
  runParts(pool, static_cast<int>(chunks),
           [=](int index) { copyChunk(destination, source, count, static_cast<size_t>(index)); });
}

std::unique_ptr<TaskGroup> parallelCopyAsync(void* destination, const void* source, size_t count, ThreadPool* pool) {
  if (count == 0) return nullptr;
  // Exactly one chunk is still posted here, unlike in parallelCopy, because the calling thread
  // takes no share of the work.
  if (!pool || count < kCopyChunk) {
    std::memcpy(destination, source, count);
    return nullptr;
  }
  const size_t chunks = (count + kCopyChunk - 1) / kCopyChunk;
  auto group = std::make_unique<TaskGroup>(static_cast<int>(chunks));
  for (size_t index = 0; index < chunks; ++index) {
    // Captured by value, since the chunk may run after this function has returned.
    auto work = [=] { copyChunk(destination, source, count, index); };
    if (!postPart(*pool, *group, work)) work();
  }
  return group;
}

void parallelCopyRows(void* destination, size_t destinationStride, const void* source, size_t sourceStride,
                      size_t rowBytes, size_t rows, ThreadPool* pool) {
  auto copyRows = [=](size_t first, size_t count) {
    for (size_t r = first; r < first + count; ++r)
      std::memcpy(static_cast<char*>(destination) + r * destinationStride,
                  static_cast<const char*>(source) + r * sourceStride, rowBytes);
  };
  const size_t total = rowBytes * rows;
  if (!pool || total <= kCopyChunk) {
    copyRows(0, rows);
    return;
  }
  const size_t parts = (total + kCopyChunk - 1) / kCopyChunk;
  // Rounded down, with the last part taking the remainder: 11 rows of 1 MiB give 6 parts and a
  // band of 1, so part 5 copies rows 5 to 10.
  const size_t band = rows / parts;
  runParts(pool, static_cast<int>(parts), [=](int index) {
    const size_t first = static_cast<size_t>(index) * band;
    copyRows(first, static_cast<size_t>(index) + 1 == parts ? rows - first : band);
  });
}

}  // namespace GuiComponents
