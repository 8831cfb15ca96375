#pragma once

#include "base/ErrorValue.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// Splits one job into tasks: the creator states how many tasks it will post,
// each task reports its completion with taskDone, and wait blocks until all
// of them have. The first error a task reports is kept.
//
// Tasks made with wrap always report, whatever happens to them: an exception
// leaving the work becomes the task's error, and a task destroyed without
// having run (dropped by a closed pool) reports an error instead of leaving
// wait blocked for ever.
class TaskGroup {
 public:
  explicit TaskGroup(int pendingTasks);
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  void taskDone();
  void taskDone(const ErrorValue& result);
  void wait();
  ErrorValue getError();

  std::function<void()> wrap(std::function<void()> work);

 private:
  std::mutex lock;
  std::condition_variable done;
  int pending;
  ErrorValue firstError;
};
