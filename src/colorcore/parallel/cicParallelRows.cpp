#include "colorcore/parallel/cicParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>

#include "base/ThreadPool.h"

namespace CameraImageCore {

namespace {

constexpr std::size_t kCacheLine = 64;

// Shared by the caller and the pool tasks of one run; a task that starts
// after the last row was taken touches only the counter. The row counter is
// written for every row and the finished count once a thread, so each has a
// cache line of its own: taking a row does not evict what the threads only
// read, nor the line the caller waits on.
struct Job {
  Job(int rowCount, const std::function<void(int)>& rowBody) : count(rowCount), body(rowBody) {}

  const int count;
  const std::function<void(int)>& body;
  alignas(kCacheLine) std::atomic<int> next{0};
  alignas(kCacheLine) std::atomic<int> done{0};
  std::mutex errorMutex;
  std::exception_ptr error;
};

void work(Job& job) {
  int finished = 0;
  std::exception_ptr error;
  for (int row = job.next.fetch_add(1); row < job.count; row = job.next.fetch_add(1)) {
    ++finished;
    try {
      job.body(row);
    } catch (...) {
      error = std::current_exception();
      // The job has failed: the rows nobody has taken yet are dropped, and
      // counted here so that the caller stops waiting for them.
      finished += std::max(0, job.count - job.next.exchange(job.count));
      break;
    }
  }
  if (finished == 0) return;
  if (error) {
    std::lock_guard<std::mutex> lock(job.errorMutex);
    if (!job.error) job.error = error;
  }
  // The error is stored before the rows are counted, so a caller that sees
  // them all sees it too.
  if (job.done.fetch_add(finished) + finished == job.count) job.done.notify_all();
}

}  // namespace

ParallelRows::ParallelRows(ThreadPool* pool, int helpers) : pool_(pool), helpers_(std::max(0, helpers)) {}

void ParallelRows::run(int count, const std::function<void(int)>& body) const {
  if (count <= 0) return;
  auto job = std::make_shared<Job>(count, body);
  const int helpers = isParallel() ? std::min(helpers_, count - 1) : 0;
  for (int h = 0; h < helpers; ++h) {
    try {
      pool_->post([job] { work(*job); });
    } catch (...) {
      // Rows no helper takes are the caller's.
      break;
    }
  }
  work(*job);
  for (int done = job->done.load(); done != count; done = job->done.load()) job->done.wait(done);
  if (job->error) std::rethrow_exception(job->error);
}

}  // namespace CameraImageCore
