#include "colorcore/parallel/cicParallelRows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "base/ThreadPool.h"

namespace CameraImageCore {

namespace {

// Shared by the caller and the pool tasks of one run; a task that starts
// after the last row was taken touches only the counter.
struct Job {
  Job(int rowCount, const std::function<void(int)>& rowBody) : count(rowCount), body(rowBody) {}

  const int count;
  const std::function<void(int)>& body;
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable allDone;
  int done = 0;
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
  std::lock_guard<std::mutex> lock(job.mutex);
  job.done += finished;
  if (error && !job.error) job.error = error;
  if (job.done == job.count) job.allDone.notify_all();
}

}  // namespace

ParallelRows::ParallelRows(ThreadPool* pool, int helpers)
    : pool_(pool), helpers_(std::max(0, helpers)) {}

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
  std::unique_lock<std::mutex> lock(job->mutex);
  job->allDone.wait(lock, [&] { return job->done == job->count; });
  if (job->error) std::rethrow_exception(job->error);
}

}  // namespace CameraImageCore
