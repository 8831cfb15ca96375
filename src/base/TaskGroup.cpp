#include "base/TaskGroup.h"

#include "base/ThreadPool.h"
#include "platform/ThreadName.h"

#include <memory>

namespace {

// Reports the completion of one wrapped task exactly once: after the work ran,
// or from its destructor when the task is destroyed without having run.
class Completion {
 public:
  Completion(TaskGroup& group, std::function<void()> work)
      : group(group), work(std::move(work)) {}
  ~Completion() {
    if (!reported) group.taskDone(ErrorValue("Task was destroyed without running"));
  }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  void run() {
    if (reported) return;
    ErrorValue result;
    try {
      work();
    } catch (...) {
      result = ThreadPool::currentExceptionError(Platform::currentThreadName());
    }
    reported = true;
    group.taskDone(result);
  }

 private:
  TaskGroup& group;
  std::function<void()> work;
  bool reported = false;
};

}  // namespace

TaskGroup::TaskGroup(int pendingTasks) : pending(pendingTasks) {}

TaskGroup::~TaskGroup() { wait(); }

void TaskGroup::taskDone() { taskDone(ErrorValue()); }

// Waiters only return once nothing is pending, so only the last completion
// wakes them. They are woken while the lock is held: a waiter that returns
// may destroy the group at once, so nothing may touch it after the unlock.
void TaskGroup::taskDone(const ErrorValue& result) {
  std::lock_guard<std::mutex> guard(lock);
  --pending;
  if (result.isError && !firstError.isError) firstError = result;
  if (pending <= 0) done.notify_all();
}

void TaskGroup::wait() {
  std::unique_lock<std::mutex> guard(lock);
  done.wait(guard, [this] { return pending <= 0; });
}

ErrorValue TaskGroup::getError() {
  std::lock_guard<std::mutex> guard(lock);
  return firstError;
}

std::function<void()> TaskGroup::wrap(std::function<void()> work) {
  auto completion = std::make_shared<Completion>(*this, std::move(work));
  return [completion] { completion->run(); };
}
