/*
 * Sets up a real application window for GUI benchmarks. A benchmark asks haveDisplay first and
 * returns if it says no, then builds a Desktop and parents its own widgets to the window. Those
 * widgets should be declared after the Desktop, so that they are destroyed before it.
 */
#pragma once

#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "gui/ApplicationWindows.h"
#include "gui/WindowWindows.h"
#include "support/gui/KovaWindow.h"

#include "support/gui/WithoutResources.h"
#include "BenchHome.h"

namespace {

using PanelWindow = GuiTest::WithKovaResources<GuiTest::WithoutResources<Gui::WindowWindows>>;

inline constexpr int kWidth = 1632;
inline constexpr int kHeight = 918;

// The panel's dark ground, as the application's panels have.
class Ground : public Gui::Object {
 public:
  explicit Ground(Gui::Object* parent) : Gui::Object(parent, -1) {}
  void drawEvent() override {
    glColor3ub(24, 24, 24);
    glRecti(0, 0, mWidth, mHeight);
  }
};

struct Desktop {
  Desktop() {
    // Must come before the application is made, so that it already sees the redirected HOME.
    useBenchHome();
    application = std::make_unique<Gui::ApplicationWindows>("LumoraBench", nullptr);
    window = std::make_unique<PanelWindow>(application.get());
    window->mResources.load(window.get());
    window->resize(kWidth, kHeight);
    window->show();
    application->runPasses(3);
    ground = std::make_unique<Ground>(window.get());
    ground->resize(kWidth, kHeight);
  }
  // Children go first: the ground before its window, and both while the application still exists.
  ~Desktop() {
    ground.reset();
    window.reset();
  }
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<PanelWindow> window;
  std::unique_ptr<Ground> ground;
};

inline bool haveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no X display (run under xvfb-run)");
  return false;
}

}  // namespace
