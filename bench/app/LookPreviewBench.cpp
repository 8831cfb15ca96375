#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/LookPreviewRenderer.h"
#include "app/look/LookModel.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "sefra/Texture.h"
#include "support/TemporaryFolder.h"

namespace LookPreviewBenchCases {

namespace {

// A window for the GPU and a look file with every look stage at work, for
// the whole run.
class PreviewEnvironment {
 public:
  static PreviewEnvironment* get(benchmark::State& state) {
    static std::unique_ptr<PreviewEnvironment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new PreviewEnvironment);
    if (!environment) {
      state.SkipWithError("no OpenGL display (run under xvfb-run)");
      return nullptr;
    }
    return environment.get();
  }

  TestSupport::TemporaryFolder folder{"lumora-preview-bench"};
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::string look;

 private:
  PreviewEnvironment() {
    application = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
    window = std::make_unique<LMR::MainWindow>(application.get());
    LMR::LookModel model;
    model.setSlope({1.2, 1.0, 0.85});
    model.setPower({0.9, 1.0, 1.1});
    model.setSaturation(1.3);
    model.setKnee(0.3);
    look = folder.file("bench.kvl");
    model.saveLookFile(look);
  }
};

// One preview request as the worker serves it: a look model and calculator
// made for the file, 384 x 216 pixels through the look on the CPU and the
// RGB16 upload.
void BM_LookPreviewRender(benchmark::State& state) {
  PreviewEnvironment* environment = PreviewEnvironment::get(state);
  if (!environment) return;
  LMR::LookPreviewRenderer renderer(environment->window->getGpu());
  for (auto _ : state) {
    std::vector<std::string> titles;
    std::vector<std::string> values;
    sefra::Texture texture = renderer.render(environment->look, titles, values);
    benchmark::DoNotOptimize(texture.getId());
  }
  state.SetItemsProcessed(state.iterations() * 384 * 216);
}
BENCHMARK(BM_LookPreviewRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the look file read into a fresh look model alone, the part of a
// request that does not depend on the picture.
void BM_LookModelLoadOnly(benchmark::State& state) {
  PreviewEnvironment* environment = PreviewEnvironment::get(state);
  if (!environment) return;
  for (auto _ : state) {
    LMR::LookModel model;
    model.loadLookFile(environment->look);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LookModelLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace LookPreviewBenchCases
