#pragma once

// The codec's own small threading layer: a mutex, a condition variable and
// thread start and join, each operation answering with a numeric status
// (0 success, 12 no mutex given, 22 a system call failed). Failures are also
// written to the log with the system's text. The worker pools stand on it.

#include <pthread.h>

#include <cstdint>

constexpr int32_t kProResThreadOk = 0;
constexpr int32_t kProResThreadNoMutex = 12;
constexpr int32_t kProResThreadFailed = 22;

struct ProResMutex {
  pthread_mutex_t handle;
  // The thread that last asked for the lock, for the message of a failed wait.
  int32_t lastLocker;
};

struct ProResCondition {
  pthread_cond_t handle;
};

// What a thread runs: its result becomes the thread's exit value.
using ProResThreadRoutine = uint64_t (*)(void* argument);

struct ProResThread {
  // The kernel's id of the thread, set by the thread itself as it starts.
  uint32_t id;
  pthread_t handle;
  uint64_t exitValue;
};

int32_t proResMutexInit(ProResMutex* mutex);
int32_t proResMutexLock(ProResMutex* mutex);
int32_t proResMutexUnlock(ProResMutex* mutex);
int32_t proResMutexDestroy(ProResMutex* mutex);

int32_t proResCondInit(ProResCondition* condition);
int32_t proResCondDestroy(ProResCondition* condition);
// Releases the mutex while it waits and holds it again on return; it may
// return without a signal, so callers test their condition again.
int32_t proResCondWait(ProResCondition* condition, ProResMutex* mutex);
// Wakes at least one waiter, if there is one.
int32_t proResCondSignal(ProResCondition* condition);
// Wakes every thread waiting at this moment.
int32_t proResCondBroadcast(ProResCondition* condition);

// Starts routine(argument) on a new thread described by thread.
int32_t proResStartThread(ProResThread* thread, ProResThreadRoutine routine, void* argument);
// Waits for the thread to end; hands out its exit value when exitValue is given.
int32_t proResJoinThread(ProResThread* thread, uint64_t* exitValue);
// Every thread of proResStartThread begins here, with its start block.
void* proResThreadEntry(void* startBlock);
// Ends the calling thread with that exit value.
[[noreturn]] void proResEndThread(uint64_t code);
