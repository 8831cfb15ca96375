/*
 * Measures two costs of the window loop: drawing a window full of simple objects, and getting a
 * function from another thread to run on the GUI thread. The first times whole passes. The second
 * pumps messages without drawing and reports just the time between two clock readings, one taken
 * by the worker and one inside the posted function.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/ApplicationWindows.h"
#include "gui/Object.h"
#include "gui/WindowWindows.h"

#include "support/gui/WithoutResources.h"
#include "BenchHome.h"

namespace WindowLoopBenchCases {

namespace {

using BenchWindow = GuiTest::WithoutResources<Gui::WindowWindows>;

// A small filled rectangle, as a typical widget background.
class Tile : public Gui::Object {
 public:
  explicit Tile(Gui::Object* parent) : Gui::Object(parent, -1) {}
  // Draws from 0, 0 to its own size, so the origin must already be at the tile's corner when this
  // is called.
  void drawEvent() override {
    glColor3f(0.3f, 0.3f, 0.35f);
    glRecti(0, 0, mWidth, mHeight);
  }
};

struct Desktop {
  Desktop() {
    // Comes before the application is made, so that it starts with the benchmark's home.
    useBenchHome();
    application = std::make_unique<Gui::ApplicationWindows>("LumoraBench", nullptr);
    window = std::make_unique<BenchWindow>(application.get());
    window->resize(1632, 918);
    window->show();
    application->runPasses(3);
  }
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<BenchWindow> window;
};

bool haveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no X display (run under xvfb-run)");
  return false;
}

// Frames of the never-waiting loop for a full window of 1,000 objects.
void BM_IdleLoopFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  std::vector<std::unique_ptr<Tile>> tiles;
  for (int i = 0; i < 1000; ++i) {
    auto tile = std::make_unique<Tile>(desktop.window.get());
    // Forty tiles to a row: tile 999 is at x = 1560, y = 864 and ends at 1596, 896, so all of them
    // fit the window.
    tile->setPosition((i % 40) * 40, (i / 40) * 36, false);
    tile->resize(36, 32);
    tiles.push_back(std::move(tile));
  }
  for (auto _ : state) desktop.application->runPasses(1);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Destroys the tiles while their window still exists.
  tiles.clear();
}
BENCHMARK(BM_IdleLoopFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Microseconds from a worker's postToGuiThread to the function running on
// the GUI thread, which pumps its messages without drawing.
void BM_PostToGuiThreadLatency(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::condition_variable wake;
  bool request = false;
  bool quit = false;
  Clock::time_point posted;
  std::atomic<bool> ran{false};
  Clock::time_point ranAt;
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      // The condition covers a request made before the worker began to wait, as well as wake-ups
      // without cause.
      wake.wait(lock, [&] { return request || quit; });
      if (quit) return;
      request = false;
      // Read just before posting, so the wake-up of the worker is not part of the latency.
      posted = Clock::now();
      desktop.window->postToGuiThread([&] {
        ranAt = Clock::now();
        ran = true;
      });
    }
  });
  for (auto _ : state) {
    // Must be cleared before the request; a true left from the last round would end the pumping at
    // once.
    ran = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      request = true;
    }
    wake.notify_one();
    while (!ran) desktop.application->processMessages();
    // The worker writes posted under this mutex, so taking it makes that value visible here.
    std::lock_guard<std::mutex> lock(mutex);
    state.SetIterationTime(std::chrono::duration<double>(ranAt - posted).count());
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  wake.notify_one();
  // The worker uses these locals by reference, so it must end before they go out of scope.
  worker.join();
}
BENCHMARK(BM_PostToGuiThreadLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace WindowLoopBenchCases
