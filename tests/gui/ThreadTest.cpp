/*
 * Runs the message queue, the threads, the message loop and the timers with real worker threads.
 * Workers report through a Latch, a list of values under a mutex, and the test thread waits on it
 * with a time limit before it compares. The thread subclasses end their workers in their own
 * destructors, while their members still exist. Elsewhere the tests spin on a queue size or a flag
 * until a worker has reached the wanted state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>

#include "gui/MessageLoopThread.h"
#include "gui/Thread.h"
#include "gui/TimerWindows.h"

namespace {

using Message = Gui::Thread::Message;
using Queue = Gui::Thread::MessageQueue;

std::unique_ptr<Message> message(int type) { return std::make_unique<Message>(type); }

std::vector<int> drain(Queue& queue) {
  std::vector<int> types;
  while (auto next = queue.popFor(0)) types.push_back(next->mType);
  return types;
}

// Signals when a condition over shared state becomes true.
class Latch {
 public:
  void add(int value) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mValues.push_back(value);
    }
    mChanged.notify_all();
  }
  bool waitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mMutex);
    // The predicate covers values added before the wait and spurious wake-ups. Values are never
    // removed, so a later wait must ask for the running total.
    return mChanged.wait_for(lock, limit, [&] { return mValues.size() >= count; });
  }
  std::vector<int> values() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mValues;
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<int> mValues;
};

class Recording : public Gui::MessageLoopThread {
 public:
  explicit Recording(int count) : Gui::MessageLoopThread(count) {}
  // The threads call handleMessage and use the members below, so they must have ended before these
  // are destroyed; the base destructor would come too late.
  ~Recording() override { stop(); }

  Latch handled;
  Latch started;
  std::mutex indexMutex;
  std::set<int> indices;
  std::atomic<bool> block{false};
  std::mutex gate;

 protected:
  void onStart() override { started.add(0); }
  void handleMessage(std::unique_ptr<Message> message, int index) override {
    // The lock lives only for this statement: the handler waits until the test lets go of the gate
    // and then holds nothing.
    if (block) std::lock_guard<std::mutex> wait(gate);
    if (message->mType == 1000) throw std::runtime_error("handler failed");
    {
      std::lock_guard<std::mutex> lock(indexMutex);
      indices.insert(index);
    }
    handled.add(message->mType);
  }
};

class Failing : public Gui::Thread {
 public:
  explicit Failing(bool errorValue) : Gui::Thread(1), mErrorValue(errorValue) {}
  ~Failing() override { join(); }

 protected:
  void run(int) override {
    if (mErrorValue) throw ErrorValue(7, "worker failed %d", 3);
    throw std::runtime_error("plain failure");
  }

 private:
  bool mErrorValue;
};

// Throws what is no exception class at all.
class ThrowingValue : public Gui::Thread {
 public:
  ThrowingValue() : Gui::Thread(1) {}
  ~ThrowingValue() override { join(); }

 protected:
  void run(int) override { throw 5; }
};

}  // namespace

TEST(MessageQueue, OrderBoundsAndRemoval) {
  Queue queue;
  // The second argument orders the queue, lower first, and equal values keep their order of
  // arrival: 0 comes out before the earlier 1 and 2.
  queue.push(message(1), 1, false);
  queue.push(message(2), 1, false);
  queue.push(message(0), 0, false);
  queue.push(message(3), 1, false);
  EXPECT_EQ(drain(queue), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(queue.popFor(0), nullptr);

  for (int type : {5, 7, 5, 9}) queue.push(message(type), 1, false);
  EXPECT_EQ(queue.count(5), 2u);
  queue.removeType(5);
  EXPECT_EQ(queue.count(5), 0u);
  queue.removeIf([](Message* m) { return m->mType == 9; });
  queue.push(message(11), 1, false);
  EXPECT_EQ(drain(queue), (std::vector<int>{7, 11}));

  Queue bounded;
  bounded.setCapacity(2);
  bounded.push(message(1), 1, false);
  bounded.push(message(2), 1, false);
  // True lets a push exceed the capacity: 3 messages with room for 2. With false, this call would
  // block the only thread that pops.
  bounded.push(message(3), 1, true);
  EXPECT_EQ(bounded.size(), 3u);
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    bounded.push(message(4), 1, false);
    pushed = true;
  });
  // Leaves 2 messages, which is still full, so the producer has to go on waiting; the next pop
  // leaves 1 and lets it in.
  bounded.pop();
  EXPECT_FALSE(pushed);
  bounded.pop();
  producer.join();
  EXPECT_TRUE(pushed);
  EXPECT_EQ(drain(bounded), (std::vector<int>{3, 4}));
}

TEST(MessageQueue, PopForWaitsAtMostItsTime) {
  Queue queue;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(queue.popFor(50), nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
  std::thread producer([&] { queue.push(message(4), 1, false); });
  auto received = queue.popFor(5000);
  producer.join();
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->mType, 4);
}

TEST(MessageLoopThread, EveryMessageHandledOnceAcrossThreads) {
  Recording loop(3);
  loop.setName("LumoraLoopTest");
  loop.post(message(1), 1, false);
  loop.start();
  for (int type = 2; type <= 300; ++type) loop.post(message(type), 1, false);
  ASSERT_TRUE(loop.handled.waitFor(300));
  // A fast thread may handle all the messages before another has started, so the names are read
  // only after 3 starts.
  ASSERT_TRUE(loop.started.waitFor(3));

  // Every thread of the group carries the name.
  int named = 0;
  // On Linux each thread has a directory here whose comm file holds its name, at most 15
  // characters; this name has 14. It must be read before stop, which ends the threads.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    named += name == "LumoraLoopTest" ? 1 : 0;
  }
  EXPECT_EQ(named, 3);
  loop.stop();
  EXPECT_FALSE(loop.isRunning());
  std::vector<int> values = loop.handled.values();
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values.size(), 300u);
  EXPECT_EQ(std::set<int>(values.begin(), values.end()).size(), 300u);
  {
    std::lock_guard<std::mutex> lock(loop.indexMutex);
    for (int index : loop.indices) EXPECT_TRUE(index >= 0 && index < 3);
  }
  try {
    loop.wait();
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "You cannot wait on a MessageLoopThread, call stop instead!");
  }
}

TEST(MessageLoopThread, StopDropsPendingMessagesAndUnstartedLoopsKeepThem) {
  Recording idle(1);
  idle.post(message(1), 1, false);
  idle.stop();
  EXPECT_EQ(idle.getQueueSize(), 1u);

  Recording busy(1);
  busy.block = true;
  // Taken before the start, so the handler gets stuck on message 1. Once the queue is empty the
  // worker holds that message, and the ten posted next stay pending.
  std::unique_lock<std::mutex> gate(busy.gate);
  busy.start();
  busy.post(message(1), 1, false);
  while (busy.getQueueSize() != 0) std::this_thread::yield();
  for (int type = 2; type <= 11; ++type) busy.post(message(type), 1, false);
  // stop waits for the worker, which waits for the gate, so it needs a thread of its own. The gate
  // opens only when the queue size has left 10, the sign that stop has begun; earlier, the worker
  // could go on to message 2.
  std::thread stopper([&] { busy.stop(); });
  while (busy.getQueueSize() == 10) std::this_thread::yield();
  gate.unlock();
  stopper.join();
  // The message being handled was finished; the ten pending ones were not.
  EXPECT_EQ(busy.handled.values(), (std::vector<int>{1}));
  // Whether the thread ended on its quit message or on the stop flag, a
  // restarted loop serves new messages.
  EXPECT_EQ(busy.getQueueSize(), 0u);
  busy.block = false;
  busy.start();
  busy.post(message(12), 1, false);
  ASSERT_TRUE(busy.handled.waitFor(2, std::chrono::seconds(5)));
  EXPECT_EQ(busy.handled.values(), (std::vector<int>{1, 12}));
}

TEST(Thread, ErrorsOfRunAreKept) {
  Failing valued(true);
  valued.start();
  valued.join();
  ErrorValue error = valued.getError();
  EXPECT_EQ(error.message, "worker failed 3");
  EXPECT_EQ(error.code, 7);
  EXPECT_TRUE(error.isError);
  valued.clearError();
  EXPECT_FALSE(valued.getError().isError);
  EXPECT_EQ(valued.getError().message, "");

  Failing plain(false);
  plain.start();
  plain.join();
  EXPECT_EQ(plain.getError().message, "plain failure");
  EXPECT_EQ(plain.getError().code, 0);

  // Whatever a thread throws is kept: nothing ends the process.
  ThrowingValue odd;
  odd.start();
  odd.join();
  EXPECT_EQ(odd.getError().message, "unknown exception");
  EXPECT_TRUE(odd.getError().isError);

  Recording loop(1);
  loop.start();
  loop.post(message(1000), 1, false);
  while (loop.getError().message.empty()) std::this_thread::yield();
  EXPECT_EQ(loop.getError().message, "handler failed");
  loop.join();
}

TEST(Timer, FiresOnceOnAnotherThreadUntilStopped) {
  Latch fired;
  std::thread::id firedOn;
  Gui::TimerWindows timer;
  timer.mTimeout.connect([&](Gui::TimerInterface* source) {
    EXPECT_EQ(source, &timer);
    // Written before add takes the latch's mutex, so the write is visible to the test thread once
    // waitFor returns.
    firedOn = std::this_thread::get_id();
    fired.add(1);
  });
  timer.start(0.0004);
  timer.start(0.0004);
  ASSERT_TRUE(fired.waitFor(1));
  EXPECT_NE(firedOn, std::this_thread::get_id());
  // Started and fired counts as started: no second timeout without stop.
  timer.start(0.0);
  // To show that nothing fires, time must pass: the marker takes 20 ms, by when a wrongly accepted
  // start with interval 0 would have shown.
  Latch later;
  Gui::TimerWindows marker;
  marker.mTimeout.connect([&](Gui::TimerInterface*) { later.add(1); });
  marker.start(0.02);
  ASSERT_TRUE(later.waitFor(1));
  EXPECT_EQ(fired.values().size(), 1u);

  timer.stop();
  timer.start(0.0);
  ASSERT_TRUE(fired.waitFor(2));

  Gui::TimerWindows cancelled;
  std::atomic<int> cancelledFired{0};
  cancelled.mTimeout.connect([&](Gui::TimerInterface*) { ++cancelledFired; });
  cancelled.start(0.01);
  cancelled.stop();
  // The marker has fired and still counts as started, so it needs a stop before it can run again.
  // Its 30 ms outlast the 10 ms of the cancelled timer.
  marker.stop();
  marker.start(0.03);
  ASSERT_TRUE(later.waitFor(2));
  EXPECT_EQ(cancelledFired, 0);
}

// A timeout before its interval finds what it waits for not yet due: an
// interval that is not a whole number of milliseconds is not cut short.
TEST(Timer, NeverFiresBeforeItsInterval) {
  // Cut to whole milliseconds, 10.9 would become 10 and 0.3 would become 0, and both would fire
  // early.
  for (const double seconds : {0.0109, 0.0057, 0.0003}) {
    Latch fired;
    std::chrono::steady_clock::time_point firedAt;
    Gui::TimerWindows timer;
    timer.mTimeout.connect([&](Gui::TimerInterface*) {
      firedAt = std::chrono::steady_clock::now();
      fired.add(1);
    });
    // Read before start, so the time that call takes can only lengthen the measured span.
    const auto startedBefore = std::chrono::steady_clock::now();
    timer.start(seconds);
    ASSERT_TRUE(fired.waitFor(1));
    EXPECT_GE(firedAt - startedBefore, std::chrono::duration<double>(seconds)) << seconds;
  }
}

TEST(Timer, DestructionWaitsForARunningTimeout) {
  std::atomic<bool> finished{false};
  std::atomic<bool> entered{false};
  {
    Gui::TimerWindows timer;
    timer.mTimeout.connect([&](Gui::TimerInterface*) {
      entered = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = true;
    });
    // The block ends while the handler still sleeps its 20 ms, so the destructor has to wait for
    // finished to become true.
    timer.start(0.0);
    while (!entered) std::this_thread::yield();
  }
  EXPECT_TRUE(finished);
  Gui::TimerWindows neverStarted;
}
