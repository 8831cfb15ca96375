// One slope edit through the look model's derived-data update and the main
// window's uploads into the viewer (three pre-LUT textures, matrix, 3D LUT,
// normalisation), beside bare glTexSubImage2D/glTexSubImage3D of the same
// bytes into existing textures, in the same run. Then a 1080p 10-bit DPX
// sequence played at "Off" in the shown window, counted in frames the
// viewer shows. Run under xvfb-run.
#include <benchmark/benchmark.h>
#include <GL/glew.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchClipSet.h"
#include "app/LookModel.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "gui/ApplicationWindows.h"
#include "guicomponents/image/Image.h"

namespace MainWindowBenchCases {

namespace {

// The program's window, built once per run with HOME in a fresh folder.
class Program {
 public:
  static Program& get() {
    static Program program;
    return program;
  }
  ~Program() {
    window.reset();
    application.reset();
    std::filesystem::remove_all(home);
  }
  LMR::MainWindow& mainWindow() { return *window; }
  Gui::ApplicationWindows& windows() { return *application; }
  const std::string& homeFolder() const { return home; }

 private:
  Program() {
    char pattern[] = "/tmp/lumora-bench-home-XXXXXX";
    home = mkdtemp(pattern);
    setenv("HOME", home.c_str(), 1);
    application = std::make_unique<Gui::ApplicationWindows>("LumoraBench", nullptr);
    window = std::make_unique<LMR::MainWindow>(application.get());
    window->initGui();
  }
  std::string home;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
};

void BM_SlopeEditThroughUploads(benchmark::State& state) {
  LMR::LookModel& model = *Program::get().mainWindow().getLookModel();
  int edit = 0;
  for (auto _ : state) {
    // Every edit a new value, so that the derived data really changes.
    const double slope = 1.0 + 0.001 * (++edit % 500);
    model.setSlope({slope, 1.0, 1.0});
    glFinish();
  }
}
BENCHMARK(BM_SlopeEditThroughUploads)->Unit(benchmark::kMillisecond);

void BM_TexSubImageSameBytes(benchmark::State& state) {
  Program::get();
  constexpr int kSide = 256;
  constexpr int kLattice = LMR::LookModel::kLutSize;
  std::vector<uint16_t> table(kSide * kSide, 1000);
  std::vector<uint16_t> lattice(3 * kLattice * kLattice * kLattice, 2000);
  GLuint textures[4];
  glGenTextures(4, textures);
  for (int c = 0; c < 3; ++c) {
    glBindTexture(GL_TEXTURE_RECTANGLE, textures[c]);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_R16, kSide, kSide, 0, GL_RED, GL_UNSIGNED_SHORT, table.data());
  }
  glBindTexture(GL_TEXTURE_3D, textures[3]);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16, kLattice, kLattice, kLattice, 0, GL_RGB, GL_UNSIGNED_SHORT, lattice.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) {
      glBindTexture(GL_TEXTURE_RECTANGLE, textures[c]);
      glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, kSide, kSide, GL_RED, GL_UNSIGNED_SHORT, table.data());
    }
    glBindTexture(GL_TEXTURE_3D, textures[3]);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, kLattice, kLattice, kLattice, GL_RGB, GL_UNSIGNED_SHORT, lattice.data());
    glFinish();
  }
  glBindTexture(GL_TEXTURE_3D, 0);
  glBindTexture(GL_TEXTURE_RECTANGLE, 0);
  glDeleteTextures(4, textures);
}
BENCHMARK(BM_TexSubImageSameBytes)->Unit(benchmark::kMillisecond);

// One iteration is one pass of the message loop; a frame counts as shown
// when the viewer holds a frame number it did not hold after the pass before.
void BM_WindowPlaybackDpxHd(benchmark::State& state) {
  constexpr int kFrames = 12;
  Program& program = Program::get();
  char name[64];
  for (int n = 1; n <= kFrames; ++n) {
    std::snprintf(name, sizeof(name), "/hd_%04d.dpx", n);
    if (!AppBench::BenchClipSet::writeDpx(program.homeFolder() + name, 1920, 1080)) {
      state.SkipWithError("the sequence could not be written");
      return;
    }
  }
  LMR::MainWindow& window = program.mainWindow();
  LMR::PlaybackThread& playback = *window.getPlaybackThread();
  window.show();
  std::snprintf(name, sizeof(name), "/hd_[0001-%04d].dpx", kFrames);
  window.openCommandLineFile({program.homeFolder() + name});
  playback.configureLoopMode(1);
  playback.configureFps(LMR::PlaybackThread::kRateOff);
  playback.play();
  int64_t last = -1;
  int64_t shown = 0;
  for (auto _ : state) {
    program.windows().runPasses(1);
    const std::shared_ptr<GuiComponents::Image> image = window.getViewer()->getImage();
    if (image && image->getFrameNumber() != last) {
      last = image->getFrameNumber();
      ++shown;
    }
  }
  playback.stop();
  state.counters["shown/s"] = benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowPlaybackDpxHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

}  // namespace MainWindowBenchCases
