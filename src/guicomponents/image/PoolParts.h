#pragma once

#include <functional>

class TaskGroup;
class ThreadPool;

namespace GuiComponents {

// Posts one task of a group; the task reports to the group when it has run,
// and also when the pool drops it unrun. Returns false when the pool dropped
// it (a pool that is shutting down), so that the caller can do the work itself.
bool postPart(ThreadPool& pool, TaskGroup& group, std::function<void()> work);

// Runs part(0) .. part(count - 1): all but the last on the pool, the last on
// the calling thread, which then waits for the others. Parts the pool drops
// and all parts without a pool run on the calling thread.
void runParts(ThreadPool* pool, int count, const std::function<void(int)>& part);

}  // namespace GuiComponents
