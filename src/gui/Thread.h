#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"

namespace Gui {

// A group of threads that all run one virtual run(index) under one name.
// An exception that ends a thread's run is kept (the first one, when several
// threads fail) and read with getError after the threads were joined.
class Thread {
 public:
  // A message between threads; -1 is reserved for the quit message.
  class Message {
   public:
    explicit Message(int type) : mType(type) {}
    virtual ~Message() = default;
    int mType;
  };

  // A blocking double-ended queue of owned messages, optionally bounded for
  // producers that wait.
  class MessageQueue {
   public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // 0 or less: unbounded. To be set before the queue is shared.
    void setCapacity(int capacity);
    // At the back when atBack is non-zero, else at the front. A bounded queue
    // makes the producer wait while full unless noWait is set.
    void push(std::unique_ptr<Message> message, int atBack, bool noWait);
    std::unique_ptr<Message> pop();
    // Null when nothing arrived within the time.
    std::unique_ptr<Message> popFor(unsigned int milliseconds);
    unsigned int size() const;
    unsigned int count(int type) const;
    void clear();
    // The predicate runs under the queue's lock and must not use the queue.
    void removeIf(const std::function<bool(Message*)>& predicate);
    void removeType(int type);

   private:
    std::unique_ptr<Message> takeFront(std::unique_lock<std::mutex>& lock);

    std::deque<std::unique_ptr<Message>> mMessages;
    int mCapacity = 0;
    mutable std::mutex mMutex;
    std::condition_variable mNotEmpty;
    std::condition_variable mNotFull;
  };

  explicit Thread(int count);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Stops and joins; deriving classes end their threads in their own
  // destructor first, because run belongs to them.
  virtual ~Thread();

  // For threads started afterwards; at most 15 bytes reach the system.
  void setName(const char* name);
  void start();
  void stop();
  void join();
  bool isRunning() const;
  ErrorValue getError() const;
  void clearError();

  // Names the calling thread for debuggers and the system's thread lists.
  static void setThreadName(const char* name);

 protected:
  virtual void run(int index) = 0;

  std::atomic<bool> mStop{false};

 private:
  void threadMain(int index);
  void keepError(const ErrorValue& error);

  mutable std::mutex mErrorMutex;
  ErrorValue mError;
  std::vector<std::thread> mThreads;
  std::string mName;
};

// The system's millisecond tick count.
unsigned int getTimeMs();

}  // namespace Gui
