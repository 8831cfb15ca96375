#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "sefra/Gpu.h"
#include "support/gui/KovaWindow.h"
#include "support/gui/TestWindow.h"

namespace BenchSupport {

using ResourceWindow = GuiTest::WithKovaResources<GuiTest::TestWindow>;

// A hidden window's context and a window with the built-in resources loaded,
// made once and shared by the benchmarks of the program that draw widgets.
class ResourceWindowEnvironment {
 public:
  static constexpr int kWidth = 970;
  static constexpr int kHeight = 415;

  // The shared environment, or null with the benchmark skipped when there
  // is no OpenGL display.
  static ResourceWindowEnvironment* get(benchmark::State& state);

  std::unique_ptr<sefra::Gpu> gpu;
  std::unique_ptr<ResourceWindow> window;

 private:
  ResourceWindowEnvironment();
};

}  // namespace BenchSupport
