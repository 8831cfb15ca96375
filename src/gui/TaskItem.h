#pragma once

#include <atomic>

#include <boost/signals2/signal.hpp>

#include "gui/TreeItem.h"

namespace Gui {

class Png;
class Tree;

// A tree item standing for a background job on it: a worker marks it
// running, reports progress in steps with a fraction per step and polls for
// cancellation, which the user asks for with the cancel end of the item's
// progress bar or by cancelling a running parent task. Signals are emitted
// on the thread that calls the setter.
class TaskItem : public TreeItem {
 public:
  explicit TaskItem(Tree* tree);
  // A running task is asked to stop, and the destructor waits until its
  // worker has cleared the running flag and left setRunning.
  ~TaskItem() override;

  void mousePressEvent(int button, int x, int y, bool additive) override;

  bool isRunning() const { return mRunning; }
  void setRunning(bool running);
  bool isCancelled() const;
  void setCancelled(bool cancelled) { mCancelRequested = cancelled; }
  double getProgress() const;
  void setSteps(unsigned step, unsigned count);
  void setStepProgress(double fraction);
  // Draws the bar at (x, y) in the tree's coordinates while running.
  void drawProgress(int x, int y, int width, int height);

  int getCancelAreaX() const { return mCancelAreaX; }
  int getCancelAreaWidth() const { return mCancelAreaWidth; }

  boost::signals2::signal<void()> mStarted;
  boost::signals2::signal<void(double)> mProgress;
  boost::signals2::signal<void()> mFinished;

 private:
  TaskItem* runningParentTask() const;

  Png* mProgressImage;
  std::atomic<bool> mCancelRequested{false};
  int mCancelAreaX = 0;
  int mCancelAreaWidth = 0;
  std::atomic<bool> mRunning{false};
  // setRunning calls not yet returned; the destructor waits for them.
  std::atomic<int> mSettersInside{0};
  // Written by the worker, read by drawing: a torn pair only affects one
  // frame of the bar.
  std::atomic<unsigned> mStep{0};
  std::atomic<unsigned> mStepCount{0};
  std::atomic<double> mStepFraction{0.0};
};

}  // namespace Gui
