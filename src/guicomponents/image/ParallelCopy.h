#pragma once

#include <cstddef>
#include <memory>

class TaskGroup;
class ThreadPool;

namespace GuiComponents {

// Copies longer than a chunk are spread over the pool in 2 MiB chunks (or
// bands of rows), the calling thread taking the last part; without a pool
// everything is copied inline.
constexpr size_t kCopyChunk = 2 * 1024 * 1024;

void parallelCopy(void* destination, const void* source, size_t count, ThreadPool* pool);
// Posts every chunk and returns the group to destroy (which waits), or null
// when the copy was done inline.
std::unique_ptr<TaskGroup> parallelCopyAsync(void* destination, const void* source, size_t count, ThreadPool* pool);
void parallelCopyRows(void* destination, size_t destinationStride, const void* source, size_t sourceStride,
                      size_t rowBytes, size_t rows, ThreadPool* pool);

}  // namespace GuiComponents
