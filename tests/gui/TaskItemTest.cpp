/*
 * Checks task rows in a tree: how progress is worked out, when the started and finished signals
 * fire, how cancelling spreads, and how a row is shared with a worker thread. A worker polls
 * isCancelled() and ends with setRunning(false), while the test's thread owns the tree, draws and
 * deletes. Deleting a running task cancels it and blocks until the worker's last call has
 * returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/Png.h"
#include "gui/TaskItem.h"
#include "gui/Tree.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

using TaskItemTest = GuiTest::KovaDesktopTest;

// A task row whose bar spans x 100 to 200 of the row.
class BarItem : public Gui::TaskItem {
 public:
  using Gui::TaskItem::TaskItem;
  int drawItem(int x, int y, int width, int height, bool drawArrow) override {
    const int used = Gui::TaskItem::drawItem(x, y, width, height, drawArrow);
    // Drawing the bar also places the cancel area, so a row that was never drawn has none to
    // click.
    drawProgress(100, y, 100, height);
    return used;
  }
};

// One call and the progress it must emit: "steps" passes the argument as the steps done out of 4,
// any other name passes it as the fraction of the current step.
struct ProgressStep {
  const char* call;
  double argument;
  double emitted;
};

TEST_F(TaskItemTest, ProgressIsStepsPlusTheClampedFractionOfOneStep) {
  Gui::Tree tree(&window(), -1);
  Gui::TaskItem task(&tree);
  // A task that was never given steps counts as complete.
  EXPECT_DOUBLE_EQ(task.getProgress(), 1.0);
  std::vector<double> emitted;
  task.mProgress.connect([&emitted](double progress) { emitted.push_back(progress); });
  // Two of four steps give 0.5, and half of the next quarter makes 0.625. A fraction of 3 is
  // clamped to 1 and gives 0.75, while -1 is clamped to 0 and falls back to 0.5.
  const std::vector<ProgressStep> steps = {
      {"steps", 2, 0.5}, {"fraction", 0.5, 0.625}, {"fraction", 3, 0.75}, {"fraction", -1, 0.5}};
  for (const ProgressStep& step : steps) {
    if (std::string(step.call) == "steps") {
      task.setSteps(static_cast<unsigned>(step.argument), 4);
    } else {
      task.setStepProgress(step.argument);
    }
    ASSERT_FALSE(emitted.empty());
    EXPECT_DOUBLE_EQ(emitted.back(), step.emitted) << step.call << " " << step.argument;
  }
  task.setSteps(9, 4);
  EXPECT_DOUBLE_EQ(task.getProgress(), 1.0);
}

TEST_F(TaskItemTest, RunningChangesSignalOnceAndChildrenFeedTheirParent) {
  Gui::Tree tree(&window(), -1);
  auto* parent = new Gui::TaskItem(&tree);
  auto* child = new Gui::TaskItem(&tree);
  tree.addItem(parent);
  parent->addChild(child, -1);
  std::vector<std::string> signals;
  parent->mStarted.connect([&signals] { signals.push_back("started"); });
  parent->mFinished.connect([&signals] { signals.push_back("finished"); });
  // Stopping an idle task and starting a running one change nothing, so neither may signal.
  parent->setRunning(false);
  parent->setRunning(true);
  parent->setRunning(true);
  EXPECT_EQ(signals, (std::vector<std::string>{"started"}));

  parent->setSteps(1, 2);
  child->setSteps(1, 2);
  // The child stands at 0.5 + 0.5 * 0.5 = 0.75, and the parent then at 0.5 + 0.5 * 0.75 = 0.875.
  child->setStepProgress(0.5);
  // The child's 0.75 is the parent's fraction of its second step.
  EXPECT_DOUBLE_EQ(parent->getProgress(), 0.875);

  // A running parent's cancellation reaches the child; an idle one's does not.
  EXPECT_FALSE(child->isCancelled());
  parent->setCancelled(true);
  EXPECT_TRUE(child->isCancelled());
  parent->setRunning(false);
  EXPECT_FALSE(child->isCancelled());
  EXPECT_EQ(signals, (std::vector<std::string>{"started", "finished"}));
  // A task's own cancel flag counts even while nothing runs; only the inherited one depends on the
  // parent running.
  child->setCancelled(true);
  EXPECT_TRUE(child->isCancelled());
}

TEST_F(TaskItemTest, APressOnTheCancelEndOnlyCancels) {
  Gui::Tree tree(&window(), -1);
  auto* task = new Gui::TaskItem(&tree);
  tree.addItem(task);
  task->setRunning(true);
  // The cancel area is a square at the bar's right end, as wide as the progress image is high, so
  // it starts at 200 - height.
  task->drawProgress(100, 0, 100, 20);
  const int height = window().getTreeProgressImage()->getHeight();
  EXPECT_EQ(task->getCancelAreaX(), 200 - height);
  EXPECT_EQ(task->getCancelAreaWidth(), height);
  task->mousePressEvent(Gui::kButtonLeft, task->getCancelAreaX() - 2, 5, false);
  EXPECT_TRUE(task->isSelected());
  EXPECT_FALSE(task->isCancelled());
  tree.clearSelection();
  // Both edges of the area count as inside, and the y coordinate plays no part, hence the 999.
  for (int x : {task->getCancelAreaX(), 200}) {
    task->setCancelled(false);
    task->mousePressEvent(Gui::kButtonLeft, x, 999, false);
    EXPECT_TRUE(task->isCancelled()) << x;
    EXPECT_FALSE(task->isSelected());
  }
  // Deleting a running task waits for it to stop, and no worker exists here to stop it.
  task->setRunning(false);
}

TEST_F(TaskItemTest, DeletingARunningTaskWaitsForItsWorker) {
  Gui::Tree tree(&window(), -1);
  auto* task = new Gui::TaskItem(&tree);
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> started{false};
  // The flag is set before the thread starts, so the delete is sure to find a running task.
  task->setRunning(true);
  std::thread worker([&] {
    started = true;
    while (!task->isCancelled()) std::this_thread::yield();
    // This is stored before setRunning(false), the call that lets the delete go on, so the check
    // after the delete can rely on it. The worker must not touch the task after that call.
    sawCancel = true;
    task->setRunning(false);
  });
  while (!started) std::this_thread::yield();
  delete task;
  EXPECT_TRUE(sawCancel);
  worker.join();
}

// The worker's last call clears the running flag and then emits mFinished:
// the delete must wait until that call has returned, or the signal goes
// while its slot still runs. The slot waits for the delete for a while; a
// delete that waits for the slot never comes.
TEST_F(TaskItemTest, DeletingWaitsUntilTheFinishedSignalHasReturned) {
  Gui::Tree tree(&window(), -1);
  auto* task = new Gui::TaskItem(&tree);
  std::mutex guard;
  std::condition_variable changed;
  bool deleted = false;
  bool deletedDuringSlot = false;
  task->mFinished.connect([&] {
    std::unique_lock<std::mutex> lock(guard);
    // wait_for returns the predicate's value: true if the delete finished while the slot ran,
    // false after the 200 ms timeout, which is the expected result.
    deletedDuringSlot = changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return deleted; });
  });
  task->setRunning(true);
  std::thread worker([task] {
    while (!task->isCancelled()) std::this_thread::yield();
    task->setRunning(false);
  });
  delete task;
  {
    // Setting the flag under the mutex keeps the slot from missing the change between its check
    // and its sleep.
    std::lock_guard<std::mutex> lock(guard);
    deleted = true;
  }
  changed.notify_all();
  // The slot runs on the worker, so its result may only be read after the join.
  worker.join();
  EXPECT_FALSE(deletedDuringSlot);
}

TEST_F(TaskItemTest, AWorkerDrivesTheBarAndARealClickOnItsEndStopsIt) {
  Gui::Tree tree(&window(), -1);
  tree.setPosition(0, 0, true);
  tree.resize(400, 300);
  // With the root hidden but expanded, the task is the top row, where the click at y 10 lands.
  tree.getRootItem()->setVisible(false);
  tree.getRootItem()->setExpanded(true, false, 0);
  auto* task = new BarItem(&tree);
  tree.addItem(task);
  std::atomic<int> steps{0};
  std::atomic<bool> done{false};
  task->setRunning(true);
  std::thread worker([&] {
    task->setSteps(0, 1000);
    // The step count wraps round, so only a cancellation ends the loop.
    for (unsigned step = 0; !task->isCancelled(); step = (step + 1) % 1000) {
      task->setSteps(step, 1000);
      ++steps;
      std::this_thread::yield();
    }
    task->setRunning(false);
    done = true;
  });
  const bool drawn = pumpUntil([&] { return task->getCancelAreaWidth() > 0 && steps > 10; });
  // This must not be an ASSERT: returning early would destroy a joinable thread, which ends the
  // whole process.
  EXPECT_TRUE(drawn);
  if (drawn) {
    const int x = task->getCancelAreaX() + task->getCancelAreaWidth() / 2;
    xdotool({"mousemove", std::to_string(x), "10", "click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  }
  // A failed click must not leave the worker running.
  task->setCancelled(true);
  worker.join();
  EXPECT_FALSE(task->isSelected());
}

}  // namespace
