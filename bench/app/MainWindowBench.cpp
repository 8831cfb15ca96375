// One slope edit through the look model's derived-data update and the main
// window's uploads into the viewer (three pre-LUT textures, matrix, 3D LUT,
// normalisation), beside bare glTexSubImage2D/glTexSubImage3D of the same
// bytes into existing textures, in the same run; a slope drag as the window
// shows it; a 1080p 10-bit DPX sequence and a 1080p ProRes HQ MXF played at
// "Off" in the shown window, counted in frames the viewer shows; and the MXF
// played at its own rate, counted in pictures shown and processor time. Run
// under xvfb-run.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <chrono>

#include "BenchClipSet.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/MainWindow.h"
#include "base/FrameTimeline.h"
#include "gui/ApplicationWindows.h"
#include "gui/ColorWheel.h"
#include "guicomponents/image/Image.h"
#include "sefra/Shader.h"
#include "support/ExternalProgram.h"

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
  Gui::ApplicationWindows& loop() { return *application; }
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

// One step of a slope drag as the window shows it: the edit, then one pass
// of the program's loop drawing the window with the viewer's 1920 x 1080
// reference still, finished on the GPU. One over the time is the drag's
// update rate; "links" counts the programs linked per step. /1 rebuilds the
// display program at every step, as every look edit did while the look
// values were literals of its text: the figure to compare with.
void BM_SlopeEditToDrawnFrame(benchmark::State& state) {
  Program& program = Program::get();
  LMR::MainWindow& window = program.mainWindow();
  window.show();
  for (int pass = 0; pass < 10000 && window.getViewer()->getImage()->getWidth() != 1920; ++pass) {
    program.loop().runPasses(1);
  }
  if (window.getViewer()->getImage()->getWidth() != 1920) {
    state.SkipWithError("the reference still did not reach the viewer");
    return;
  }
  LMR::LookModel& model = *window.getLookModel();
  program.loop().runPasses(2);
  const uint64_t links = sefra::Shader::linkCount();
  int edit = 0;
  for (auto _ : state) {
    const double slope = 1.0 + 0.001 * (++edit % 500);
    model.setSlope({slope, 1.0 + 0.0005 * (edit % 500), 1.0});
    if (state.range(0) != 0) window.getViewer()->markDirty();
    program.loop().runPasses(1);
    glFinish();
  }
  state.counters["links"] =
      benchmark::Counter(static_cast<double>(sefra::Shader::linkCount() - links), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SlopeEditToDrawnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drag on the look editor's slope wheel with xdotool in the shown window
// (the viewer with its 1920 x 1080 reference still): each iteration is one
// move, timed from the moment xdotool has put it in the program's queue to
// the end of the loop pass that handled it, which draws the viewer with the
// changed look. The program's loop runs on this thread, so nothing is handled
// while xdotool runs: its process start, which a real mouse does not have,
// stays out ("xdotool_ms"). "first_ms" is the mouse-down with the first move.
// "cpu_ms" and "first_cpu_ms" are the processor time the program spent on
// them in all its threads (the rasteriser's included): on a shared machine
// they hold where the wall times swing with the load.
void BM_SlopeWheelDragInTheWindow(benchmark::State& state) {
  Program& program = Program::get();
  LMR::MainWindow& window = program.mainWindow();
  window.show();
  for (int pass = 0; pass < 10000 && window.getViewer()->getImage()->getWidth() != 1920; ++pass) {
    program.loop().runPasses(1);
  }
  if (!window.getLookPanel()->isVisible()) window.toggleLookEditor();
  const std::string title = "Lumora drag bench " + std::to_string(getpid());
  window.setTitle(title);
  std::string id;
  for (int tries = 0; tries < 200 && id.empty(); ++tries) {
    program.loop().runPasses(1);
    TestSupport::runProgram({"xdotool", "search", "--name", "^" + title + "$"}, &id);
  }
  if (id.empty() || window.getViewer()->getImage()->getWidth() != 1920) {
    state.SkipWithError("no window to drag in or no reference still");
    return;
  }
  id = id.substr(0, id.find('\n'));
  program.loop().runPasses(3);
  Gui::ColorWheel& wheel = window.getLookPanel()->getCdlTab().getSlopeUnit().getWheel();
  const int cx = wheel.getX(true) + wheel.getWidth() / 2;
  const int cy = wheel.getY(true) + wheel.getHeight() / 2;
  int changes = 0;
  double xdotoolMs = 0;
  int passes = 0;
  double cpuMs = 0;
  boost::signals2::scoped_connection counted = window.getLookModel()->lookChanged.connect([&] { ++changes; });
  auto move = [&](int step, bool press) {
    std::vector<std::string> args = {"xdotool",
                                     "mousemove",
                                     "--window",
                                     id,
                                     std::to_string(cx + (step % 40) - 20),
                                     std::to_string(cy - (step % 40) / 2)};
    if (press) args.insert(args.begin() + 1, {"mousedown", "1"});
    const int before = changes;
    const auto called = std::chrono::steady_clock::now();
    TestSupport::runProgram(args);
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    xdotoolMs += std::chrono::duration<double, std::milli>(start - called).count();
    for (int pass = 0; pass < 1000 && changes == before; ++pass, ++passes) program.loop().runPasses(1);
    glFinish();
    cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  TestSupport::runProgram({"xdotool", "mousemove", "--window", id, std::to_string(cx), std::to_string(cy)});
  program.loop().runPasses(2);
  state.counters["first_ms"] = move(1, true);
  state.counters["first_cpu_ms"] = cpuMs;
  int step = 1;
  double total = 0;
  double totalCpu = 0;
  for (auto _ : state) {
    total += move(++step, false);
    totalCpu += cpuMs;
  }
  TestSupport::runProgram({"xdotool", "mouseup", "1"});
  program.loop().runPasses(3);
  state.counters["updates_per_s"] = 1000.0 * static_cast<double>(state.iterations()) / total;
  state.counters["cpu_ms"] = totalCpu / static_cast<double>(state.iterations());
  // Where the time goes: the xdotool calls, and the loop passes each move
  // took before the look changed (the first move included).
  const double moves = static_cast<double>(state.iterations()) + 1;
  state.counters["xdotool_ms"] = xdotoolMs / moves;
  state.counters["passes_per_move"] = passes / moves;
}
BENCHMARK(BM_SlopeWheelDragInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(48);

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

// One pass of the message loop and its wait, as the program runs them; true
// when the pass drew.
bool runLoopPass(Program& program) {
  const auto passStart = std::chrono::steady_clock::now();
  const bool drew = program.loop().runPass();
  program.loop().waitForWork(passStart);
  return drew;
}

// Opens the clip in the shown window and plays it at the rate given,
// looping, until its first frame shows: the opening and its notices (the
// clip's name, a few seconds and a fade) are the clip's start, left out of
// the figures here as on the peer's side. The notices come with the report
// that the clip opened, which the loop handles before the clip's first frame
// shows. False, with the bench's error set, when no frame shows.
bool startPlaying(benchmark::State& state, const std::string& clip, int rate) {
  Program& program = Program::get();
  LMR::MainWindow& window = program.mainWindow();
  LMR::PlaybackThread& playback = *window.getPlaybackThread();
  window.show();
  window.openCommandLineFile({clip});
  playback.configureLoopMode(1);
  playback.configureFps(rate);
  playback.play();
  const auto shownFrame = [&window] {
    const std::shared_ptr<GuiComponents::Image> image = window.getViewer()->getImage();
    return std::make_pair(image.get(), image ? image->getFrameNumber() : int64_t{-1});
  };
  const auto before = shownFrame();
  const auto openingEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shownFrame() == before) {
    if (std::chrono::steady_clock::now() > openingEnd) {
      playback.stop();
      state.SkipWithError("the clip showed no frame within 30 s");
      return false;
    }
    runLoopPass(program);
  }
  window.getViewerMessages()->hide();
  return true;
}

// Plays the clip at "Off" in the shown window, looping. One iteration is one
// pass of the message loop as the program runs it (drawing what changed,
// then waiting for work); a frame counts as shown when the viewer holds a
// frame number it did not hold after the pass before.
void playInTheWindow(benchmark::State& state, const std::string& clip) {
  Program& program = Program::get();
  LMR::MainWindow& window = program.mainWindow();
  LMR::PlaybackThread& playback = *window.getPlaybackThread();
  if (!startPlaying(state, clip, LMR::PlaybackThread::kRateOff)) return;
  int64_t last = -1;
  int64_t shown = 0;
  int64_t draws = 0;
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) {
    if (runLoopPass(program)) ++draws;
    const std::shared_ptr<GuiComponents::Image> image = window.getViewer()->getImage();
    if (image && image->getFrameNumber() != last) {
      last = image->getFrameNumber();
      ++shown;
    }
  }
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  playback.stop();
  program.loop().runPasses(2);
  // Processor time of all the program's threads (the rasteriser's included)
  // a shown frame: on a shared machine it holds where the rate swings.
  state.counters["cpu_ms/frame"] = shown > 0 ? cpuMs / static_cast<double>(shown) : 0.0;
  state.counters["shown/s"] = benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kIsRate);
  // Draws of the window a shown frame: above 1, draws that showed no new
  // frame cost their share of the processor above.
  state.counters["draws/frame"] = shown > 0 ? static_cast<double>(draws) / static_cast<double>(shown) : 0.0;
  // The viewer's size, for a peer player's window of the same pixels.
  state.counters["viewer_w"] = window.getViewer()->getWidth();
  state.counters["viewer_h"] = window.getViewer()->getHeight();
}

// LUMORA_BENCH_DPX_SEQUENCE names a sequence to play instead (the display
// name, "hd_[0001-0024].dpx"), so that a peer player can be given the same
// frames.
void BM_WindowPlaybackDpxHd(benchmark::State& state) {
  constexpr int kFrames = 12;
  Program& program = Program::get();
  if (const char* given = std::getenv("LUMORA_BENCH_DPX_SEQUENCE")) {
    playInTheWindow(state, given);
    return;
  }
  char name[64];
  for (int n = 1; n <= kFrames; ++n) {
    std::snprintf(name, sizeof(name), "/hd_%04d.dpx", n);
    if (!AppBench::BenchClipSet::writeDpx(program.homeFolder() + name, 1920, 1080)) {
      state.SkipWithError("the sequence could not be written");
      return;
    }
  }
  std::snprintf(name, sizeof(name), "/hd_[0001-%04d].dpx", kFrames);
  playInTheWindow(state, program.homeFolder() + name);
}
BENCHMARK(BM_WindowPlaybackDpxHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// A 1920 x 1080 ProRes 422 HQ MXF written by ffmpeg; LUMORA_BENCH_PRORES_MXF
// names another to play, so that a peer player can be given the same movie.
void BM_WindowPlaybackProResHd(benchmark::State& state) {
  if (const char* given = std::getenv("LUMORA_BENCH_PRORES_MXF")) {
    playInTheWindow(state, given);
    return;
  }
  const AppBench::BenchClipSet& clips = AppBench::BenchClipSet::get();
  if (!clips.made) {
    state.SkipWithError("the clips could not be made");
    return;
  }
  playInTheWindow(state, clips.mxfHd());
}
BENCHMARK(BM_WindowPlaybackProResHd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// Plays the ProRes MXF (LUMORA_BENCH_PRORES_MXF or the 1080p HQ one) at
// 24 frames a second, its own rate, in the shown window for 10 s from 4 s
// after its opening was asked for (as the peer player is measured from 4 s
// after its start), the loop running as the program runs it. Counted: the
// distinct pictures the viewer shows a second, the frame numbers it passed
// over, the window's frames drawn a second and the processor time of all the
// program's threads as a percentage of one core, for a peer player playing
// the same movie at its rate. Where a frame's time goes, as medians in
// milliseconds: its decode, the wait for the OpenGL turn to upload it and
// the upload, its wait in the frame queue until a draw takes it, a pass's
// wait for the turn, and a draw of the window (which holds the turn).
void BM_WindowPlaybackProResAtRate24(benchmark::State& state) {
  std::string clip;
  if (const char* given = std::getenv("LUMORA_BENCH_PRORES_MXF")) {
    clip = given;
  } else if (AppBench::BenchClipSet::get().made) {
    clip = AppBench::BenchClipSet::get().mxfHd();
  } else {
    state.SkipWithError("the clips could not be made");
    return;
  }
  Program& program = Program::get();
  LMR::MainWindow& window = program.mainWindow();
  const auto opening = std::chrono::steady_clock::now();
  if (!startPlaying(state, clip, 24)) return;
  constexpr auto kStart = std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() - opening < kStart) {
    runLoopPass(program);
  }
  constexpr auto kWindow = std::chrono::seconds(10);
  int64_t last = -1;
  int64_t shown = 0;
  int64_t skipped = 0;
  int64_t drawn = 0;
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  FrameTimeline::start();
  for (auto _ : state) {
    while (std::chrono::steady_clock::now() - start < kWindow) {
      if (runLoopPass(program)) ++drawn;
      const std::shared_ptr<GuiComponents::Image> image = window.getViewer()->getImage();
      if (!image || image->getFrameNumber() == last) continue;
      // A number further on than the next is a frame never shown; a lower
      // one is the loop starting again.
      if (last >= 0 && image->getFrameNumber() > last + 1) skipped += image->getFrameNumber() - last - 1;
      last = image->getFrameNumber();
      ++shown;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  FrameTimeline::stop();
  window.getPlaybackThread()->stop();
  program.loop().runPasses(2);
  state.counters["shown/s"] = static_cast<double>(shown) / seconds;
  state.counters["skipped"] = static_cast<double>(skipped);
  state.counters["frames_drawn/s"] = static_cast<double>(drawn) / seconds;
  state.counters["cpu_percent"] = 100.0 * cpuSeconds / seconds;
  state.counters["viewer_w"] = window.getViewer()->getWidth();
  state.counters["viewer_h"] = window.getViewer()->getHeight();
  using Stage = FrameTimeline::Stage;
  const std::vector<FrameTimeline::Moment> moments = FrameTimeline::moments();
  const auto median = [&](Stage from, Stage to) { return FrameTimeline::medianMilliseconds(moments, from, to); };
  state.counters["decode_ms"] = median(Stage::kDecodeStart, Stage::kDecodeEnd);
  state.counters["upload_turn_wait_ms"] = median(Stage::kUploadTurnAsked, Stage::kUploadTurnHeld);
  state.counters["upload_ms"] = median(Stage::kUploadTurnHeld, Stage::kUploaded);
  state.counters["queued_ms"] = median(Stage::kQueued, Stage::kTaken);
  state.counters["pass_turn_wait_ms"] = median(Stage::kPassStart, Stage::kPassTurnHeld);
  state.counters["draw_ms"] = median(Stage::kDrawStart, Stage::kDrawn);
}
BENCHMARK(BM_WindowPlaybackProResAtRate24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

}  // namespace MainWindowBenchCases
