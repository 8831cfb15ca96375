#include "gui/MessageLoopThread.h"

namespace Gui {

MessageLoopThread::MessageLoopThread(int count) : Thread(count), mCount(count) {}

MessageLoopThread::~MessageLoopThread() { stop(); }

void MessageLoopThread::post(std::unique_ptr<Message> message, int atBack, bool noWait) {
  mQueue.push(std::move(message), atBack, noWait);
}

void MessageLoopThread::stop() {
  if (!isRunning()) return;
  // The flag first: clearing the queue releases the posters waiting for
  // their requests, and the work running now must see the stop by then.
  mStop = true;
  mQueue.clear();
  for (int index = 0; index < mCount; ++index) {
    mQueue.push(std::make_unique<Message>(kQuitMessage), 1, false);
  }
  join();
  // A thread that saw the stop flag first left its quit message behind; it
  // would end the loop of the next start at once.
  mQueue.removeType(kQuitMessage);
}

void MessageLoopThread::wait() { throw ErrorValue("You cannot wait on a MessageLoopThread, call stop instead!"); }

void MessageLoopThread::run(int index) {
  onStart();
  while (!mStop) {
    std::unique_ptr<Message> message = mQueue.pop();
    if (message->mType == kQuitMessage) break;
    handleMessage(std::move(message), index);
  }
  onStop();
}

}  // namespace Gui
