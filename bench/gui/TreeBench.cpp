/*
 * Measures a tree of 100,000 rows in three ways: laying out its rows, drawing frames while it
 * scrolls, and selecting items by their text. Each benchmark fills a new tree in its own window
 * before the timed loop, so building it is never counted. The scrolling one first takes the frame
 * rate of the bare window and relates its final rate to that.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "gui/Scrollbar.h"
#include "gui/Tree.h"
#include "gui/TreeItem.h"

#include "BenchDesktop.h"

namespace TreeBenchCases {

namespace {

// Counts folders and files together: 1,000 folders with 99 files each make 1,000 x 100 rows.
constexpr int kItems = 100000;

// With a null scrollbar it just runs the passes. Otherwise each frame moves on by 37 and wraps at
// the range, which must not be 0: at a range of 1,000, position 980 is followed by 17.
double framesPerSecond(Gui::ApplicationWindows& application, int frames, Gui::Scrollbar* scrolled) {
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    if (scrolled) scrolled->setValue((scrolled->getValue() + 37) % scrolled->getRange(), false);
    application.runPasses(1);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return frames / elapsed.count();
}

// 100,000 rows in 1,000 expanded folders of 99 files each, filling the window.
std::unique_ptr<Gui::Tree> bigTree(Gui::Window* window) {
  auto tree = std::make_unique<Gui::Tree>(window, -1);
  tree->resize(kWidth, kHeight);
  Gui::TreeItem* root = tree->getRootItem();
  root->setVisible(false);
  root->setExpanded(true, false, 0);
  // All rows are added between beginUpdate and endUpdate, so the tree can treat them as one
  // change.
  tree->beginUpdate();
  for (int folder = 0; folder < kItems / 100; ++folder) {
    auto* parent = new Gui::TreeItem(tree.get());
    parent->setText("Folder " + std::to_string(folder));
    parent->setExpandable(true);
    parent->setExpanded(true, false, 0);
    tree->addItem(parent);
    for (int file = 0; file < 99; ++file) {
      auto* item = new Gui::TreeItem(tree.get());
      item->setText("A012C" + std::to_string(file) + "_240101_R1AB.mov");
      parent->addChild(item, -1);
    }
  }
  tree->endUpdate();
  return tree;
}

// One layout pass over every row, as a relayout from the root does.
void BM_TreeLayoutPass(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  std::unique_ptr<Gui::Tree> tree = bigTree(desktop.window.get());
  for (auto _ : state) tree->getRootItem()->layoutRows();
  // Subtracts the hidden root, which is no row of its own.
  state.counters["rows"] = tree->getRootItem()->countItems() - 1;
}
BENCHMARK(BM_TreeLayoutPass)->Unit(benchmark::kMillisecond);

// Frames while the view scrolls through the 100,000 rows, a step per frame,
// as a share of the same window without the tree.
void BM_TreeScrollingFrames(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  // Taken while the window has no tree yet; later it would no longer be the reference.
  const double empty = framesPerSecond(*desktop.application, 60, nullptr);
  std::unique_ptr<Gui::Tree> tree = bigTree(desktop.window.get());
  desktop.application->runPasses(3);
  Gui::Scrollbar* scrollbar = tree->getVerticalScrollbar();
  for (auto _ : state) {
    // A step of 997 brings up quite different rows each frame. The share below comes from a
    // separate run with steps of 37.
    scrollbar->setValue((scrollbar->getValue() + 997) % scrollbar->getRange(), false);
    desktop.application->runPasses(1);
  }
  const double scrolling = framesPerSecond(*desktop.application, 60, scrollbar);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["empty frames/s"] = empty;
  state.counters["share of empty"] = scrolling / empty;
}
BENCHMARK(BM_TreeScrollingFrames)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Selecting every item of one name among the 100,000.
void BM_TreeSelectByText(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  std::unique_ptr<Gui::Tree> tree = bigTree(desktop.window.get());
  for (auto _ : state) tree->selectByText("A012C7_240101_R1AB.mov", false, true);
  // Every folder holds one file numbered 7, so 1,000 items bear this name.
  state.counters["selected"] = tree->getSelectionCount();
}
BENCHMARK(BM_TreeSelectByText)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace TreeBenchCases
