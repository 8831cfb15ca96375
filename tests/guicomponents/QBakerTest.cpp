#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/Image.h"
#include "support/ThreadNames.h"

using namespace GuiComponents;

namespace {

// Opened or closed by the test: frames wait in synchronize until it opens.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  int entered = 0;
  int synchronized = 0;

  void set(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    open = value;
    changed.notify_all();
  }
  void waitForSynchronized(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return synchronized >= count; });
  }
  void waitForEntered(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return entered >= count; });
  }
};

class GatedFrame : public Image {
 public:
  GatedFrame(Gate& gate, int64_t number, bool fails = false) : Image(nullptr), gate(gate), fails(fails) {
    setFrameNumber(number);
  }
  int getWidth() const override { return 1; }
  int getHeight() const override { return 1; }
  std::string getClassName() const override { return "GatedFrame"; }
  void synchronize() override {
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.entered;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&] { return gate.open; });
    ++gate.synchronized;
    gate.changed.notify_all();
    if (fails) throw ErrorValue("not ready");
  }

 private:
  Gate& gate;
  bool fails;
};

std::shared_ptr<Image> frame(Gate& gate, int64_t number, bool fails = false) {
  return std::make_shared<GatedFrame>(gate, number, fails);
}

}  // namespace

TEST(QBaker, FramesArriveInOrderOnce) {
  Gate gate;
  QBaker baker(1);
  EXPECT_EQ(baker.fetch(0), nullptr);
  for (int n = 1; n <= 3; ++n) baker.push(frame(gate, n, n == 2));
  gate.waitForSynchronized(3);
  const std::vector<std::string> names = TestSupport::threadNamesOfProcess();
  EXPECT_NE(std::find(names.begin(), names.end(), "QBaker"), names.end());
  for (int n = 1; n <= 3; ++n) {
    std::shared_ptr<Image> fetched;
    while (!(fetched = baker.fetch(0))) {
    }
    EXPECT_EQ(fetched->getFrameNumber(), n) << "a failing synchronize still passes the frame on";
  }
  EXPECT_EQ(baker.fetch(0), nullptr);
}

TEST(QBaker, KeepLatestKeepsTheNewest) {
  Gate gate;
  Gate held;
  held.set(false);
  QBaker baker(1);
  baker.keepLatest = true;
  for (int n = 1; n <= 3; ++n) baker.push(frame(gate, n));
  // The worker reaches the fourth frame only after appending the third.
  baker.push(frame(held, 4));
  held.waitForEntered(1);
  const std::shared_ptr<Image> fetched = baker.fetch(0);
  const std::shared_ptr<Image> nothing = baker.fetch(0);
  held.set(true);
  ASSERT_NE(fetched, nullptr);
  EXPECT_EQ(fetched->getFrameNumber(), 3);
  EXPECT_EQ(nothing, nullptr);
}

// Once a later clip generation is asked for, the frames of earlier ones
// still queued are let go, not fetched; the later ones come in order.
TEST(QBaker, FramesOfEarlierGenerationsAreDropped) {
  Gate gate;
  QBaker baker(1);
  std::vector<std::weak_ptr<Image>> earlier;
  for (int n = 1; n <= 4; ++n) {
    std::shared_ptr<Image> f = frame(gate, n);
    f->setClipGeneration(n <= 2 ? 1 : 2);
    if (n <= 2) earlier.push_back(f);
    baker.push(std::move(f));
  }
  gate.waitForSynchronized(4);
  baker.dropGenerationsBefore(2);
  baker.dropGenerationsBefore(1);  // never back to an earlier one
  for (int n = 3; n <= 4; ++n) {
    std::shared_ptr<Image> fetched;
    while (!(fetched = baker.fetch(0))) {
    }
    EXPECT_EQ(fetched->getFrameNumber(), n);
  }
  EXPECT_EQ(baker.fetch(0), nullptr);
  for (const std::weak_ptr<Image>& dropped : earlier) EXPECT_TRUE(dropped.expired());
}

// With two stages a frame reaches the last queue when its handle goes; a
// handle that outlives the baker is dropped harmlessly.
TEST(QBaker, MiddleStageHandles) {
  Gate gate;
  std::shared_ptr<Image> survivor;
  {
    QBaker baker(2);
    baker.push(frame(gate, 7));
    baker.push(frame(gate, 8));
    gate.waitForSynchronized(2);
    std::shared_ptr<Image> first;
    while (!(first = baker.fetch(0))) {
    }
    EXPECT_EQ(first->getFrameNumber(), 7);
    EXPECT_EQ(baker.fetch(1), nullptr);
    first.reset();
    std::shared_ptr<Image> last = baker.fetch(1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getFrameNumber(), 7);
    while (!(survivor = baker.fetch(0))) {
    }
  }
  EXPECT_EQ(survivor->getFrameNumber(), 8);
  survivor.reset();
}

TEST(QBaker, RefusalsAndStop) {
  EXPECT_THROW(QBaker(0), ErrorValue);
  Gate gate;
  QBaker baker(1);
  try {
    baker.fetch(1);
    FAIL() << "stage 1 of one";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Wrong stageNr 2, we only have 1");
  }
  try {
    baker.push(nullptr);
    FAIL() << "empty frame";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "QBaker::push needs a frame");
  }
  // A frame in synchronize when the baker stops: stop returns at once, the
  // destructor waits for the call, and the frame goes nowhere.
  gate.set(false);
  baker.push(frame(gate, 1));
  baker.stop();
  baker.push(frame(gate, 2));
  gate.set(true);
  EXPECT_EQ(baker.fetch(0), nullptr);
}
