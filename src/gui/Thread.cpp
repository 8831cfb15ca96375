/*
 * Runs a group of threads through threadMain, which calls the virtual run and keeps what it
 * throws, and passes owned messages between threads in a locked queue. stop sets mStop and then
 * joins, while join alone only waits, so run has to end by itself or watch mStop. Setting mStop
 * does not wake a thread blocked in pop; it takes a message to do that.
 */
#include "gui/Thread.h"

#include <chrono>
#include <exception>

#include "platform/ThreadName.h"
#include "sefra/GlTurn.h"

namespace Gui {

Thread::Thread(int count) : mThreads(static_cast<size_t>(count > 0 ? count : 0)) {}

Thread::~Thread() {
  mStop = true;
  join();
}

void Thread::setName(const char* name) { mName = name ? name : ""; }

// The previous threads must be joined before this is called again: assigning to a std::thread that
// is still joinable ends the process.
void Thread::start() {
  mStop = false;
  for (size_t index = 0; index < mThreads.size(); ++index) {
    mThreads[index] = std::thread(&Thread::threadMain, this, static_cast<int>(index));
  }
}

void Thread::stop() {
  mStop = true;
  join();
}

// The threads may need an OpenGL turn to finish the work in hand.
void Thread::join() {
  sefra::GlTurn::Pause threadsMayFinish;
  for (std::thread& thread : mThreads) {
    if (thread.joinable()) thread.join();
  }
}

bool Thread::isRunning() const {
  for (const std::thread& thread : mThreads) {
    // A thread whose run has returned stays joinable, so it counts as running until join is
    // called.
    if (thread.joinable()) return true;
  }
  return false;
}

ErrorValue Thread::getError() const {
  std::lock_guard<std::mutex> lock(mErrorMutex);
  return mError;
}

void Thread::clearError() {
  std::lock_guard<std::mutex> lock(mErrorMutex);
  mError = ErrorValue();
}

void Thread::setThreadName(const char* name) { Platform::setCurrentThreadName(name ? name : ""); }

void Thread::keepError(const ErrorValue& error) {
  std::lock_guard<std::mutex> lock(mErrorMutex);
  if (!mError.isError) mError = error;
}

void Thread::threadMain(int index) {
  if (!mName.empty()) setThreadName(mName.c_str());
  try {
    run(index);
  } catch (const ErrorValue& error) {
    keepError(error);
  } catch (const std::exception& error) {
    ErrorValue converted;
    // The text is passed as an argument, not as the format, so a percent sign in it stays plain
    // text.
    converted.set("%s", error.what());
    keepError(converted);
  } catch (...) {
    // An exception that leaves a thread would end the process.
    keepError(ErrorValue("unknown exception"));
  }
}

void Thread::MessageQueue::setCapacity(int capacity) {
  std::lock_guard<std::mutex> lock(mMutex);
  mCapacity = capacity;
}

void Thread::MessageQueue::push(std::unique_ptr<Message> message, int atBack, bool noWait) {
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mCapacity > 0 && !noWait) {
      sefra::GlTurn::Pause consumerMayGoOn;
      // A push with noWait can exceed the capacity. With capacity 2 and 3 messages queued, a
      // waiting producer goes on only when 1 is left.
      mNotFull.wait(lock, [this] { return mMessages.size() < static_cast<size_t>(mCapacity); });
    }
    if (atBack) {
      mMessages.push_back(std::move(message));
    } else {
      mMessages.push_front(std::move(message));
    }
  }
  mNotEmpty.notify_one();
}

// Needs the lock held and a message present. It unlocks before notifying, so a woken producer does
// not run straight into a held mutex, and therefore reads mCapacity beforehand.
std::unique_ptr<Thread::Message> Thread::MessageQueue::takeFront(std::unique_lock<std::mutex>& lock) {
  std::unique_ptr<Message> message = std::move(mMessages.front());
  mMessages.pop_front();
  const bool bounded = mCapacity > 0;
  lock.unlock();
  if (bounded) mNotFull.notify_all();
  return message;
}

std::unique_ptr<Thread::Message> Thread::MessageQueue::pop() {
  std::unique_lock<std::mutex> lock(mMutex);
  mNotEmpty.wait(lock, [this] { return !mMessages.empty(); });
  return takeFront(lock);
}

std::unique_ptr<Thread::Message> Thread::MessageQueue::popFor(unsigned int milliseconds) {
  std::unique_lock<std::mutex> lock(mMutex);
  // The predicate is tested before waiting and after each wakeup, so a message already queued
  // returns at once.
  if (!mNotEmpty.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !mMessages.empty(); })) {
    return nullptr;
  }
  return takeFront(lock);
}

unsigned int Thread::MessageQueue::size() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return static_cast<unsigned int>(mMessages.size());
}

unsigned int Thread::MessageQueue::count(int type) const {
  std::lock_guard<std::mutex> lock(mMutex);
  unsigned int matching = 0;
  for (const auto& message : mMessages) matching += message->mType == type ? 1 : 0;
  return matching;
}

void Thread::MessageQueue::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mMessages.clear();
}

void Thread::MessageQueue::removeIf(const std::function<bool(Message*)>& predicate) {
  std::lock_guard<std::mutex> lock(mMutex);
  std::erase_if(mMessages, [&predicate](const std::unique_ptr<Message>& message) { return predicate(message.get()); });
}

void Thread::MessageQueue::removeType(int type) {
  removeIf([type](Message* message) { return message->mType == type; });
}

unsigned int getTimeMs() {
  using namespace std::chrono;
  // The cast keeps the low bits, so the count wraps; an unsigned difference of two readings stays
  // right across one wrap.
  return static_cast<unsigned int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace Gui
