// A 1920x1080 10-bit DPX sequence played at "Off" in the main window, once
// with a player toolbar showing every report (position, rate, start and
// stop posted to the GUI thread and drawn) and once without one, in the same
// run: the ratio of the two frames/s counters is the toolbar's cost. Run
// under xvfb-run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "fileio/CDPX.h"
#include "gui/ApplicationWindows.h"

namespace PlayerToolbarBenchCases {

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 8;

// The sequence and a main window with its playback thread, made once per
// run; the application of another benchmark of this program is shared.
class Player {
 public:
  static Player* get(benchmark::State& state) {
    static std::unique_ptr<Player> player;
    if (!player && std::getenv("DISPLAY")) player.reset(new Player);
    if (!player || !player->window) {
      state.SkipWithError("no display or no main window (run under xvfb-run)");
      return nullptr;
    }
    return player.get();
  }
  ~Player() {
    window.reset();
    ownApplication.reset();
    std::filesystem::remove_all(folder);
  }

  std::string sequence() const {
    char name[48];
    std::snprintf(name, sizeof(name), "/frame_[0001-%04d].dpx", kFrames);
    return folder + name;
  }

  std::string folder;
  std::unique_ptr<Gui::ApplicationWindows> ownApplication;
  Gui::ApplicationWindows* application = nullptr;
  std::unique_ptr<LMR::MainWindow> window;

 private:
  Player() : folder(std::filesystem::temp_directory_path() / ("lumora-bench-player-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder + "/home");
    writeFrames();
    try {
      application = Gui::ApplicationWindows::instance();
    } catch (const ErrorValue&) {
      setenv("HOME", (folder + "/home").c_str(), 1);
      ownApplication = std::make_unique<Gui::ApplicationWindows>("LumoraBench", nullptr);
      application = ownApplication.get();
    }
    window = std::make_unique<LMR::MainWindow>(application);
    window->initGui();
    window->show();
  }

  void writeFrames() {
    std::vector<uint16_t> plane(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>((i * 2654435761u) >> 6);
    std::vector<const uint16_t*> lines;
    for (int y = 0; y < kHeight; ++y) lines.push_back(plane.data() + static_cast<size_t>(y) * kWidth);
    for (int n = 0; n < kFrames; ++n) {
      char name[32];
      std::snprintf(name, sizeof(name), "/frame_%04d.dpx", n + 1);
      CDPX writer;
      if (writer.Open(nullptr, folder + name, "w").isError ||
          writer.WriteDPX10BitRGB(lines.data(), lines.data(), lines.data(), kHeight, kWidth, 1, 100).isError ||
          writer.Close().isError)
        std::fprintf(stderr, "could not write %s\n", name);
    }
  }
};

void playAtOff(benchmark::State& state, bool withToolbar) {
  Player* player = Player::get(state);
  if (!player) return;
  LMR::MainWindow& window = *player->window;
  LMR::PlaybackThread& playback = *window.getPlaybackThread();
  std::unique_ptr<LMR::PlayerToolbar> toolbar;
  if (withToolbar) {
    toolbar = std::make_unique<LMR::PlayerToolbar>(&window, &playback);
    toolbar->setPosition(0, window.getHeight() - toolbar->getHeight(), true);
    toolbar->resize(window.getWidth(), toolbar->getHeight());
    toolbar->setControlsEnabled(true);
  }
  std::atomic<int> frames{0};
  boost::signals2::scoped_connection counting =
      playback.framePositionChanged.connect([&frames](int, int, int, int, unsigned) { ++frames; });
  playback.openClip(player->sequence(), 0);
  playback.configureFps(LMR::PlaybackThread::kRateOff);
  playback.configureLoopMode(1);
  playback.play();
  // The GUI thread draws and runs what was posted while it waits.
  auto next = [&] {
    const int seen = frames;
    while (frames == seen) player->application->runPasses(1);
  };
  for (int i = 0; i < 5; ++i) next();
  for (auto _ : state) next();
  playback.stop();
  while (playback.isPlaying()) player->application->runPasses(1);
  player->application->runPasses(2);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayAtOffWithToolbar(benchmark::State& state) { playAtOff(state, true); }
void BM_PlayAtOffWithoutToolbar(benchmark::State& state) { playAtOff(state, false); }
BENCHMARK(BM_PlayAtOffWithoutToolbar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_PlayAtOffWithToolbar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

}  // namespace

}  // namespace PlayerToolbarBenchCases
