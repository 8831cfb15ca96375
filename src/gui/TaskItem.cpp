/*
 * Ties a background job to its row in a tree. The worker's setters store the state in atomics,
 * request a redraw and emit signals, while drawing reads that state to paint the bar. A press on
 * the bar's cancel end only sets a flag, which the job has to poll through isCancelled. Progress
 * is passed up to parent tasks, and cancellation is looked up through running ones.
 */
#include "gui/TaskItem.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "gui/Png.h"
#include "gui/RedrawRequest.h"
#include "gui/Tree.h"
#include "gui/Window.h"
#include "sefra/GlTurn.h"

namespace Gui {

namespace {

constexpr int kFilledSourceWidth = 6;
constexpr int kRestSourceX = 5;
constexpr int kCancelBorder = 8;

}  // namespace

TaskItem::TaskItem(Tree* tree) : TreeItem(tree), mProgressImage(tree->getProgressImage()) {}

// A worker clears the running flag before it emits mFinished, so the item
// may only go once that setter has also returned: its signals are members.
TaskItem::~TaskItem() {
  if (mRunning) mCancelRequested = true;
  if (!mRunning && mSettersInside == 0) return;
  sefra::GlTurn::Pause taskMayFinish;
  while (mRunning || mSettersInside > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {

// Counts a setter in for as long as it runs, slots that throw included.
class SetterInside {
 public:
  explicit SetterInside(std::atomic<int>& count) : mCount(count) { ++mCount; }
  ~SetterInside() { --mCount; }
  SetterInside(const SetterInside&) = delete;
  SetterInside& operator=(const SetterInside&) = delete;

 private:
  std::atomic<int>& mCount;
};

}  // namespace

void TaskItem::setRunning(bool running) {
  // Counted before the flag changes, so a destructor that sees the flag cleared still finds the
  // count above zero until mFinished has returned.
  const SetterInside inside(mSettersInside);
  // Reading and replacing the flag in one step means that repeating the same state emits no
  // signal.
  const bool was = mRunning.exchange(running);
  RedrawRequest::request();
  if (!was && running) mStarted();
  if (was && !running) mFinished();
}

TaskItem* TaskItem::runningParentTask() const {
  auto* parent = dynamic_cast<TaskItem*>(getParentItem());
  return parent && parent->isRunning() ? parent : nullptr;
}

bool TaskItem::isCancelled() const {
  if (mCancelRequested) return true;
  const TaskItem* parent = runningParentTask();
  return parent && parent->isCancelled();
}

double TaskItem::getProgress() const {
  const unsigned count = mStepCount;
  if (count == 0) return 1.0;
  // Step 2 of 4 with a fraction of 0.5 gives 0.5 + 0.125 = 0.625.
  const double progress = static_cast<double>(mStep) / count + mStepFraction / count;
  return std::max(std::min(progress, 1.0), 0.0);
}

void TaskItem::setSteps(unsigned step, unsigned count) {
  mStep = step;
  mStepCount = count;
  mStepFraction = 0.0;
  RedrawRequest::request();
  mProgress(getProgress());
}

void TaskItem::setStepProgress(double fraction) {
  mStepFraction = std::max(std::min(fraction, 1.0), 0.0);
  // This task's overall progress becomes the fraction of the parent's current step, and so on
  // upwards: 0.5 here, with the parent at step 1 of 4, gives the parent 0.375. setSteps passes
  // nothing up.
  if (auto* parent = dynamic_cast<TaskItem*>(getParentItem())) parent->setStepProgress(getProgress());
  RedrawRequest::request();
  mProgress(getProgress());
}

void TaskItem::drawProgress(int x, int y, int width, int height) {
  if (!mRunning || !mProgressImage || !mProgressImage->isValid()) return;
  const int imageWidth = mProgressImage->getWidth();
  const int imageHeight = mProgressImage->getHeight();
  const int filled = static_cast<int>(width * getProgress());
  const int barY = y + (height - imageHeight) / 2;
  mProgressImage->drawNinePatch(x, barY, filled, imageHeight, 0, 0, kFilledSourceWidth, imageHeight, 1, 1, 1, 1);
  mProgressImage->drawNinePatch(x + filled, barY, std::max(width - filled, 1), imageHeight, kRestSourceX, 0,
                                imageWidth - kRestSourceX, imageHeight, 1, kCancelBorder, 1, 1);
  // The cancel area is as wide as the image is high, at the bar's right end; presses are tested
  // against where it was last drawn.
  mCancelAreaX = x + width - imageHeight;
  mCancelAreaWidth = imageHeight;
}

void TaskItem::mousePressEvent(int button, int x, int y, bool additive) {
  if (mRunning && x >= mCancelAreaX && x <= mCancelAreaX + mCancelAreaWidth) {
    mCancelRequested = true;
    return;
  }
  TreeItem::mousePressEvent(button, x, y, additive);
}

}  // namespace Gui
