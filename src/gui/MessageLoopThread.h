#pragma once

#include "gui/Thread.h"

namespace Gui {

// Threads that take messages from one shared queue and hand each to
// handleMessage until a quit message (type -1) or a stop request ends them.
class MessageLoopThread : public Thread {
 public:
  explicit MessageLoopThread(int count);
  ~MessageLoopThread() override;

  void post(std::unique_ptr<Message> message, int atBack, bool noWait);
  unsigned int getQueueSize() const { return mQueue.size(); }
  unsigned int countMessages(int type) const { return mQueue.count(type); }
  void removeMessagesIf(const std::function<bool(Message*)>& predicate) { mQueue.removeIf(predicate); }
  void removeMessages(int type) { mQueue.removeType(type); }
  void clearQueue() { mQueue.clear(); }

  // Deletes the pending messages, then sends one quit message per thread and
  // joins. Returns at once when no thread runs.
  void stop();
  // Always throws: a message loop is ended with stop.
  void wait();

  static constexpr int kQuitMessage = -1;

 protected:
  void run(int index) override;
  virtual void onStart() {}
  virtual void handleMessage(std::unique_ptr<Message> message, int index) = 0;
  virtual void onStop() {}

 private:
  MessageQueue mQueue;
  int mCount;
};

}  // namespace Gui
