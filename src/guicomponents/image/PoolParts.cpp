/*
 * Runs parts of a job on the pool and counts their completion in a TaskGroup. The pool's task owns
 * its PostedPart through a shared pointer, so discarding the task destroys the part, which then
 * reports itself as dropped. postPart passes that on, and runParts does the dropped work itself.
 */
#include "guicomponents/image/PoolParts.h"

#include <atomic>
#include <memory>

#include "base/ErrorValue.h"
#include "base/TaskGroup.h"
#include "base/ThreadPool.h"
#include "platform/ThreadName.h"

namespace GuiComponents {

namespace {

// Reports its task exactly once: after running it, or when destroyed unrun.
class PostedPart {
 public:
  PostedPart(TaskGroup& group, std::function<void()> work, std::shared_ptr<std::atomic<bool>> dropped)
      : group(group), work(std::move(work)), dropped(std::move(dropped)) {}
  PostedPart(const PostedPart&) = delete;
  PostedPart& operator=(const PostedPart&) = delete;
  ~PostedPart() {
    if (ran) return;
    dropped->store(true);
    group.taskDone();
  }

  void run() {
    // Set before the work starts, so the destructor does not report the task a second time.
    ran = true;
    try {
      work();
    } catch (...) {
      group.taskDone(ThreadPool::currentExceptionError(Platform::currentThreadName()));
      return;
    }
    group.taskDone();
  }

 private:
  TaskGroup& group;
  std::function<void()> work;
  std::shared_ptr<std::atomic<bool>> dropped;
  bool ran = false;
};

}  // namespace

bool postPart(ThreadPool& pool, TaskGroup& group, std::function<void()> work) {
  auto dropped = std::make_shared<std::atomic<bool>>(false);
  auto part = std::make_shared<PostedPart>(group, std::move(work), dropped);
  pool.post([part] { part->run(); });
  // Gives up the local reference: if the pool has already discarded the task, the part is
  // destroyed here and sets the flag before it is read.
  part.reset();
  return !dropped->load();
}

void runParts(ThreadPool* pool, int count, const std::function<void(int)>& part) {
  if (count <= 0) return;
  if (!pool || count == 1) {
    for (int j = 0; j < count; ++j) part(j);
    return;
  }
  TaskGroup group(count - 1);
  for (int j = 0; j < count - 1; ++j) {
    // Capturing part by reference works because the group is waited for before this function ends.
    if (!postPart(*pool, group, [&part, j] { part(j); })) part(j);
  }
  part(count - 1);
  group.wait();
  const ErrorValue failure = group.getError();
  if (failure.isError) throw failure;
}

}  // namespace GuiComponents
