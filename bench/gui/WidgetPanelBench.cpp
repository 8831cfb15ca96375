/*
 * Measures the frame rate of a window filled with grouped sliders, colour wheels and buttons
 * against the same window while it was still empty. The widgets are built once, between the empty
 * measurement and the timed loop. One vector owns them all, whatever their type, and is destroyed
 * before the desktop they sit in.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/Slider.h"

#include "BenchDesktop.h"

namespace WidgetPanelBenchCases {

namespace {

double framesPerSecond(Gui::ApplicationWindows& application, int frames) {
  const auto start = std::chrono::steady_clock::now();
  application.runPasses(frames);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return frames / elapsed.count();
}

// The grading panel: four groups of ten labelled sliders, three colour
// wheels, and a row of twenty buttons, drawn a frame at a time; the counter
// gives its frame rate as a share of the same window without the panel.
void BM_WidgetPanelFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  const double empty = framesPerSecond(*desktop.application, 60);
  std::vector<std::unique_ptr<Gui::Object>> widgets;
  for (int column = 0; column < 4; ++column) {
    auto group = std::make_unique<Gui::Group>(desktop.window.get(), Gui::Group::WithTitle);
    // The fourth group starts at x = 1220 and ends at 1600.
    group->setPosition(20 + 400 * column, 20, false);
    group->resize(380, 420);
    group->setTitle("Group " + std::to_string(column + 1), 0, 0, 0);
    for (int row = 0; row < 10; ++row) {
      auto label = std::make_unique<Gui::Label>(group.get());
      label->setText("Parameter " + std::to_string(row + 1));
      // Label and slider positions are relative to their group. The last row's label is at y = 369
      // and ends at 389, within the group's 420.
      label->setPosition(15, 45 + 36 * row, false);
      label->resize(110, 20);
      auto slider = std::make_unique<Gui::Slider>(group.get(), 0, false);
      // The range comes before the value, because the values run from -50 in the first row to 40
      // in the last.
      slider->setRange(-100, 100);
      slider->setValue(row * 10 - 50, true, false, false);
      slider->setPosition(130, 48 + 36 * row, false);
      slider->resize(230, 14);
      widgets.push_back(std::move(label));
      widgets.push_back(std::move(slider));
    }
    // Moving the pointer leaves the group at its address, so the parent pointers held by its
    // labels and sliders stay valid.
    widgets.push_back(std::move(group));
  }
  for (int index = 0; index < 3; ++index) {
    auto wheel = std::make_unique<Gui::ColorWheel>(desktop.window.get(), 1.0, false);
    wheel->adjustSize();
    wheel->setPosition(60 + 520 * index, 470, false);
    widgets.push_back(std::move(wheel));
  }
  for (int index = 0; index < 20; ++index) {
    auto button = std::make_unique<Gui::Button>(desktop.window.get());
    button->setText("Action " + std::to_string(index + 1));
    // Buttons are 76 wide at steps of 80, so the last one starts at 1540 and ends at 1616.
    button->setPosition(20 + 80 * index, 870, false);
    button->resize(76, 26);
    widgets.push_back(std::move(button));
  }
  // Lets the new widgets be drawn before timing starts.
  desktop.application->runPasses(3);
  for (auto _ : state) desktop.application->runPasses(1);
  // Uses the same 60-frame measurement as the empty window, so that the share compares like with
  // like.
  const double panel = framesPerSecond(*desktop.application, 60);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["empty frames/s"] = empty;
  state.counters["share of empty"] = panel / empty;
}
BENCHMARK(BM_WidgetPanelFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

}  // namespace WidgetPanelBenchCases
