/*
 * Puts the codec's locks, conditions and threads on pthreads and turns pthread error numbers into
 * the layer's own statuses. A new thread receives its routine and argument through a heap block,
 * notes its kernel id, runs the routine and leaves the result in the caller's ProResThread, where
 * the join picks it up. That record must therefore stay in place until the join. Locking also
 * notes the asking thread in the mutex, for the message of a failed wait.
 */
#include "prores/ProResThreading.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/LogFrontEnds.h"

namespace {

// Lives on the heap because proResStartThread may return before the new thread has read it.
struct StartBlock {
  ProResThread* thread;
  ProResThreadRoutine routine;
  void* argument;
};

// Cached per thread, so the system call is made once in each thread, not at every lock.
int32_t currentThreadId() {
  thread_local const int32_t id = int32_t(syscall(SYS_gettid));
  return id;
}

// The system's text for an error number, to the log, then the status.
int32_t reportFailure(const char* operation, int error, int32_t status) {
  char text[256];
  // The returned pointer is what gets printed: the GNU strerror_r may answer with a fixed string
  // and leave text unfilled.
  logError("ProRes %s: %s", operation, strerror_r(error, text, sizeof text));
  return status;
}

int32_t threadStatus(const char* operation, int error) {
  return error == 0 ? kProResThreadOk : reportFailure(operation, error, kProResThreadFailed);
}

int32_t noMutex(const char* operation) {
  errno = ENOMEM;
  return reportFailure(operation, ENOMEM, kProResThreadNoMutex);
}

}  // namespace

int32_t proResMutexInit(ProResMutex* mutex) {
  if (mutex == nullptr) return noMutex("mutex init");
  mutex->lastLocker = 0;
  return threadStatus("mutex init", pthread_mutex_init(&mutex->handle, nullptr));
}

int32_t proResMutexLock(ProResMutex* mutex) {
  if (mutex == nullptr) return noMutex("mutex lock");
  const int32_t self = currentThreadId();
  // Stored before the lock is held, so waiting threads write it at the same time; hence the
  // atomic. Relaxed is enough, as nothing is ordered by it.
  __atomic_store_n(&mutex->lastLocker, self, __ATOMIC_RELAXED);
  return threadStatus("mutex lock", pthread_mutex_lock(&mutex->handle));
}

int32_t proResMutexUnlock(ProResMutex* mutex) {
  if (mutex == nullptr) return noMutex("mutex unlock");
  return threadStatus("mutex unlock", pthread_mutex_unlock(&mutex->handle));
}

int32_t proResMutexDestroy(ProResMutex* mutex) {
  if (mutex == nullptr) return noMutex("mutex destroy");
  return threadStatus("mutex destroy", pthread_mutex_destroy(&mutex->handle));
}

int32_t proResCondInit(ProResCondition* condition) {
  return threadStatus("condition init", pthread_cond_init(&condition->handle, nullptr));
}

int32_t proResCondDestroy(ProResCondition* condition) {
  pthread_cond_destroy(&condition->handle);
  return kProResThreadOk;
}

int32_t proResCondWait(ProResCondition* condition, ProResMutex* mutex) {
  const int error = pthread_cond_wait(&condition->handle, &mutex->handle);
  if (error == 0) return kProResThreadOk;
  logError("Thread cond_wait: current tid=%d  mutex owner's tid=%d", currentThreadId(),
           __atomic_load_n(&mutex->lastLocker, __ATOMIC_RELAXED));
  return reportFailure("condition wait", error, kProResThreadFailed);
}

int32_t proResCondSignal(ProResCondition* condition) {
  return threadStatus("condition signal", pthread_cond_signal(&condition->handle));
}

int32_t proResCondBroadcast(ProResCondition* condition) {
  pthread_cond_broadcast(&condition->handle);
  return kProResThreadOk;
}

int32_t proResStartThread(ProResThread* thread, ProResThreadRoutine routine, void* argument) {
  auto* block = static_cast<StartBlock*>(std::calloc(1, sizeof(StartBlock)));
  if (block == nullptr) return reportFailure("thread start", ENOMEM, kProResThreadFailed);
  *block = {thread, routine, argument};
  const int error = pthread_create(&thread->handle, nullptr, proResThreadEntry, block);
  if (error == 0) return kProResThreadOk;
  // No thread was made, so the block still belongs to this function.
  std::free(block);
  return reportFailure("thread start", error, kProResThreadFailed);
}

int32_t proResJoinThread(ProResThread* thread, uint64_t* exitValue) {
  const int error = pthread_join(thread->handle, nullptr);
  if (error != 0) return reportFailure("thread join", error, kProResThreadFailed);
  // Read only after pthread_join, which makes the ended thread's write visible here.
  if (exitValue != nullptr) *exitValue = thread->exitValue;
  return kProResThreadOk;
}

void* proResThreadEntry(void* startBlock) {
  // Copied and freed before the routine runs, so the block is not lost if the routine ends its
  // thread without returning.
  const StartBlock block = *static_cast<StartBlock*>(startBlock);
  std::free(startBlock);
  // Written by the new thread, so it may still be unset when proResStartThread returns.
  block.thread->id = uint32_t(currentThreadId());
  const uint64_t result = block.routine(block.argument);
  block.thread->exitValue = result;
  proResEndThread(result);
}

void proResEndThread(uint64_t code) { pthread_exit(reinterpret_cast<void*>(uintptr_t(code))); }
