#pragma once

#include <functional>

class ThreadPool;

namespace CameraImageCore {

// Runs the numbered rows of one sampling job on a borrowed thread pool and
// on the calling thread together. Rows are handed out one at a time from a
// shared counter, so the caller works on until every row is taken and then
// waits only for rows that are running: it never waits for a worker that has
// not started, and a pool that is shut down or busy elsewhere only makes the
// job slower. Each row must write its own part of the result, so the result
// is the same as the serial one. A default object runs the rows in order on
// the calling thread.
class ParallelRows {
 public:
  ParallelRows() = default;
  // helpers: how many pool tasks may join the caller (0 runs serially).
  ParallelRows(ThreadPool* pool, int helpers);

  // body(row) for every row in [0, count); returns when all have run. When a
  // row throws, the rows not yet started are dropped and the first exception
  // is rethrown here once the running rows have finished.
  void run(int count, const std::function<void(int)>& body) const;

  bool isParallel() const { return pool_ != nullptr && helpers_ > 0; }

 private:
  ThreadPool* pool_ = nullptr;
  int helpers_ = 0;
};

}  // namespace CameraImageCore
