#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "app/look/ReferenceImageDecode.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Resource.h"
#include "guicomponents/image/Image.h"
#include "luts/CLUT.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "sefra/sefraMatrix.h"
#include "support/sefra/DisplayShader.h"

namespace ViewerProgramBenchCases {

namespace {

class BenchViewer : public LMR::Viewer {
 public:
  using LMR::Viewer::Viewer;
  using GuiComponents::Viewer::buildDisplayShader;
};

// The application's main window with a viewer showing the reference still
// through three pre-LUTs and a 33-point look LUT, for the whole run.
class ViewerEnvironment {
 public:
  static ViewerEnvironment* get(benchmark::State& state) {
    static std::unique_ptr<ViewerEnvironment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new ViewerEnvironment);
    if (!environment || !environment->ready) {
      state.SkipWithError("no OpenGL display or no reference still (run under xvfb-run)");
      return nullptr;
    }
    return environment.get();
  }

  sefra::Gpu* gpu() { return window->getGpu(); }

  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::unique_ptr<BenchViewer> viewer;
  std::vector<sefra1DLUT> preLuts;
  std::unique_ptr<sefra3DLUT> look;
  bool ready = false;

 private:
  ViewerEnvironment() {
    application = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
    window = std::make_unique<LMR::MainWindow>(application.get());
    window->show();
    window->getResource()->load(window.get());
    LMR::MainWindow* owner = window.get();
    viewer = std::make_unique<BenchViewer>(
        owner, owner->getPlaybackResources(), owner->getThreadPool(), [owner] { return owner->takeReferenceDecode(); },
        true);
    viewer->resize(960, 540);
    std::vector<uint16_t> identity(65536);
    for (int i = 0; i < 65536; ++i) identity[i] = static_cast<uint16_t>(i);
    for (int c = 0; c < 3; ++c) {
      preLuts.emplace_back(gpu());
      if (preLuts.back().create().isError || preLuts.back().setData(identity.data()).isError) return;
    }
    CLUT<RgbTriple<int>> lattice;
    lattice.resize(33);
    look = std::make_unique<sefra3DLUT>(gpu());
    if (look->setData(lattice).isError) return;
    viewer->setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
    viewer->setLookLut(*look);
    viewer->setPreLutsEnabled(true);
    viewer->setLookLutEnabled(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (viewer->getImage()->getWidth() != 1920 && std::chrono::steady_clock::now() < deadline) {
      application->runPasses(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ready = viewer->getImage()->getWidth() == 1920;
  }
};

// Edits count on across benchmarks and repetitions, so that every program
// text is new and no shader cache can answer a build.
int nextEdit() {
  static int edits = 0;
  return ++edits;
}

// A matrix and gain never used before.
void lookEdit(BenchViewer& viewer) {
  const double s = 1.0 + nextEdit() * 1e-6;
  viewer.setCdlMatrix({s, 0.01, 0, 0, s, 0.02, 0, 0, s});
  viewer.setNormalization({s, 1, 1}, {0, 0, 0});
}

// One look edit: a changed matrix and normalisation, then the display
// program rebuilt from its text, as the next draw did it while the look
// values were literals of the text (now only a change of stages rebuilds it).
void BM_DisplayProgramRebuildAfterLookEdit(benchmark::State& state) {
  ViewerEnvironment* environment = ViewerEnvironment::get(state);
  if (!environment) return;
  for (auto _ : state) {
    lookEdit(*environment->viewer);
    environment->viewer->buildDisplayShader();
    glFinish();
  }
}
BENCHMARK(BM_DisplayProgramRebuildAfterLookEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The application program after a look edit: the same text, so the
// program already built is kept.
void BM_ApplicationProgramBuild(benchmark::State& state) {
  ViewerEnvironment* environment = ViewerEnvironment::get(state);
  if (!environment) return;
  for (auto _ : state) {
    lookEdit(*environment->viewer);
    environment->viewer->buildApplicationProgram();
    glFinish();
  }
}
BENCHMARK(BM_ApplicationProgramBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the GPU layer's display-shader fixture with the same three
// pre-LUTs, a matrix and the look LUT, compiled and linked the same way.
void BM_GpuLayerDisplayShaderFixture(benchmark::State& state) {
  ViewerEnvironment* environment = ViewerEnvironment::get(state);
  if (!environment) return;
  const sefra1DLUT preLuts[3] = {environment->preLuts[0], environment->preLuts[1], environment->preLuts[2]};
  sefraMatrix matrix;
  sefra::Shader shader(environment->gpu());
  for (auto _ : state) {
    const float s = 1.0f + static_cast<float>(nextEdit()) * 1e-6f;
    matrix.setContent(std::vector<float>{s, 0.01f, 0, 0, s, 0.02f, 0, 0, s});
    const ErrorValue built = shader.apply("", kPassThroughVertex, composeDisplayShader(preLuts, matrix, *environment->look, 1));
    if (built.isError) {
      state.SkipWithError(built.message.c_str());
      return;
    }
    glFinish();
  }
}
BENCHMARK(BM_GpuLayerDisplayShaderFixture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference still (1920 x 1080) with the look into a new texture.
void BM_RenderWithoutCalibration1080p(benchmark::State& state) {
  ViewerEnvironment* environment = ViewerEnvironment::get(state);
  if (!environment) return;
  sefra::Texture out(environment->gpu());
  for (auto _ : state) {
    environment->viewer->renderWithoutCalibration(out);
    glFinish();
  }
}
BENCHMARK(BM_RenderWithoutCalibration1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace ViewerProgramBenchCases
