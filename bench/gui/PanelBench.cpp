/*
 * Times the GUI loop of one window, first empty and then filled with the widgets of a grading
 * panel. Each benchmark checks for a display, builds its own Desktop and lets a few passes run
 * before the timed loop begins. The panel benchmark also measures the empty window itself, so that
 * its ratio compares two rates taken from the same window by the same method.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/ColorWheel.h"
#include "gui/KovaWindow.h"
#include "gui/Label.h"
#include "gui/Slider.h"
#include "gui/WindowWindows.h"

namespace {

constexpr int kWidth = 1632;
constexpr int kHeight = 918;

using PanelWindow = GuiTest::WithKovaResources<Gui::WindowWindows>;

// Owns the application and the window made from it. Members are destroyed in reverse order of
// declaration, so the window goes before the application whose pointer it was given.
struct Desktop {
  Desktop() {
    application = std::make_unique<Gui::ApplicationWindows>("LumoraBench", nullptr);
    window = std::make_unique<PanelWindow>(application.get());
    window->initGui();
    window->resize(kWidth, kHeight);
    window->show();
    application->runPasses(3);
  }
  // Frames per second of the loop over a fixed number of passes.
  double framesPerSecond(int frames) {
    const auto start = std::chrono::steady_clock::now();
    application->runPasses(frames);
    // Dividing by a floating-point duration keeps the fraction: 200 passes in 1.6 s give 125.
    return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<PanelWindow> window;
};

// The look panel's grading controls: 40 labelled sliders in two columns,
// three colour wheels and 20 buttons.
struct GradingPanel {
  explicit GradingPanel(Gui::Window* window) {
    for (int i = 0; i < 40; ++i) {
      // The quotient picks the column and the remainder the row: slider 23 lands at x = 560, y =
      // 130.
      const int x = 40 + (i / 20) * 520;
      const int y = 40 + (i % 20) * 30;
      auto label = std::make_unique<Gui::Label>(window);
      label->setText("Parameter " + std::to_string(i + 1));
      label->setPosition(x, y, false);
      label->resize(120, 21);
      // The last argument is true for indexes 3, 10, 17, 24, 31 and 38, so the panel mixes both
      // kinds of slider.
      auto slider = std::make_unique<Gui::Slider>(window, 0, i % 7 == 3);
      slider->setPosition(x + 130, y, false);
      slider->resize(340, slider->getPreferredHeight());
      slider->setValue(i * 2, true, false, false);
      labels.push_back(std::move(label));
      sliders.push_back(std::move(slider));
    }
    for (int i = 0; i < 3; ++i) {
      auto wheel = std::make_unique<Gui::ColorWheel>(window, 1.0, false);
      wheel->setPosition(1100 + i * 160, 60, false);
      wheel->adjustSize();
      wheel->setValue(Gui::Xy<double>(0.2 * i, -0.1 * i), true);
      wheels.push_back(std::move(wheel));
    }
    for (int i = 0; i < 20; ++i) {
      auto button = std::make_unique<Gui::Button>(window);
      button->setText("Action " + std::to_string(i + 1));
      // Four buttons to a row: button 7 sits at x = 1460, y = 300 and ends at 1570, inside the
      // window's 1632.
      button->setPosition(1100 + (i % 4) * 120, 260 + (i / 4) * 40, false);
      button->resize(110, 26);
      buttons.push_back(std::move(button));
    }
  }
  std::vector<std::unique_ptr<Gui::Label>> labels;
  std::vector<std::unique_ptr<Gui::Slider>> sliders;
  std::vector<std::unique_ptr<Gui::ColorWheel>> wheels;
  std::vector<std::unique_ptr<Gui::Button>> buttons;
};

bool haveDisplay(benchmark::State& state) {
  // Looks at whether the variable is set and does not try to open the display. On false the
  // benchmark is already marked as skipped, and the caller must return before it builds a Desktop.
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no X display (run under xvfb-run)");
  return false;
}

// Frames of the loop for the empty 1632 x 918 window: the reference.
void BM_EmptyWindowFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  for (auto _ : state) desktop.application->runPasses(1);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyWindowFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Frames of the loop for the grading panel, and their rate as a share of the
// empty window's measured in the same process just before.
void BM_GradingPanelFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  // Has to run before the panel exists, since the widgets are added to this same window.
  const double empty = desktop.framesPerSecond(200);
  GradingPanel panel(desktop.window.get());
  // Passes that first draw the new widgets stay out of the timed loop.
  desktop.application->runPasses(3);
  for (auto _ : state) desktop.application->runPasses(1);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["empty frames/s"] = empty;
  const double panelRate = desktop.framesPerSecond(200);
  state.counters["ratio to empty"] = panelRate / empty;
}
BENCHMARK(BM_GradingPanelFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
