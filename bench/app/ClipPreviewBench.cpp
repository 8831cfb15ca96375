// A browser tile of a 3840x2160 QuickTime ProRes frame with the clip's look
// (CDL and 3D LUT), from the request to the answer, beside its two largest
// parts in the same run: proResDecodeFrame of that frame, the colour core's
// calculator over the 384x216 pixels the look is applied to, and the look's
// set-up from the clip's keys. Then the tiles of the clips the open
// benchmark opens, kept and decoded anew. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchClipSet.h"
#include "app/browser/ImagePreviewThread.h"
#include "app/look/LookModel.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"
#include "gui/ApplicationWindows.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "prores/ProResDecoder.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace ClipPreviewBenchCases {

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kP3D65 = 3;

// The colour core's look atom for key, of a look with a CDL and video
// parameters made for P3-D65.
std::string lookAtomHex(const char* key) {
  CameraImageCore::NoCamImageCore core(1, 3);
  core.lookFile().setTargetColorSpace(kP3D65);
  core.setParameter(CameraImageCore::ParameterId::kCdlSlopeRed, 1.25);
  core.setParameter(CameraImageCore::ParameterId::kCdlSaturation, 0.75);
  core.setParameter(CameraImageCore::ParameterId::kKnee, 0.625);
  unsigned size = 0;
  if (core.getMetaDataAtomSize(key, size) != 0) return "";
  std::string bytes(size, '\0');
  if (core.getMetaDataAtom(key, bytes.data()) != 0) return "";
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// A tile that lets the caller wait for each answer.
class WaitingTile : public GuiComponents::ImagePreviewInterface {
 public:
  using ImagePreviewInterface::ImagePreviewInterface;
  ~WaitingTile() override { detachFromThread(); }

  void reset() override {}
  void previewReady(const std::string&, int, int, const sefra::Texture& texture, const std::vector<std::string>&,
                    const std::vector<std::string>&, const KovaRawHeader&,
                    std::map<std::string, std::string>) override {
    answer(anyPicture ? texture.isCreated() : texture.getWidth() == LMR::ImagePreviewThread::kLookWidth);
  }
  void setPreview(const std::string&, int, int, const sefra::Texture&, const KovaRawHeader&) override { answer(false); }
  void setError(const ErrorValue&) override { answer(false); }
  bool isValid() override { return true; }

  // Any picture counts as an answer, not only one with the look.
  bool anyPicture = false;

  // Whether the next answer is a tile with the look (or any picture).
  bool wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mAnswered; });
    mAnswered = false;
    return mGood;
  }

 private:
  void answer(bool good) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswered = true;
    mGood = good;
    mChanged.notify_all();
  }
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mAnswered = false;
  bool mGood = false;
};

// The movie (two frames that ffmpeg encoded, the look's keys), its raw
// ProRes stream, and a window with the preview worker, for the whole run.
class Environment {
 public:
  static Environment* get(benchmark::State& state) {
    static std::unique_ptr<Environment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new Environment);
    if (!environment || !environment->ready) {
      state.SkipWithError("no OpenGL display (run under xvfb-run), or ffmpeg or the movie generator failed");
      return nullptr;
    }
    return environment.get();
  }

  TestSupport::TemporaryFolder folder{"lumora-clip-preview-bench"};
  std::string movie;
  std::vector<uint8_t> firstFrame;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::unique_ptr<LMR::ImagePreviewThread> previews;
  std::unique_ptr<WaitingTile> tile;
  std::unique_ptr<WaitingTile> clipTile;
  bool ready = false;

 private:
  Environment() : movie(folder.file("uhd.mov")) {
    const std::string stream = folder.file("uhd.prores");
    if (TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=24",
                                 "-frames:v", "2", "-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le",
                                 "-f", "rawvideo", stream}) != 0)
      return;
    const std::string keys = "[[\"com.kova.camera.look.name\", 1, \"Bench Look\"], "
                             "[\"com.apple.proapps.color.asc-cdl\", 0, \"" +
                             lookAtomHex("com.apple.proapps.color.asc-cdl") +
                             "\"], [\"com.kova.camera.look.lut3d.master\", 0, \"" +
                             lookAtomHex("com.kova.camera.look.lut3d.master") + "\"]]";
    TestSupport::writeFile(folder.file("keys.json"), keys);
    if (TestSupport::runProgram({LUMORA_PYTHON, std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py",
                                 movie, "--frames", "2", "--width", std::to_string(kWidth), "--height",
                                 std::to_string(kHeight), "--rate", "24/1", "--prores-stream", stream, "--keys-json",
                                 folder.file("keys.json")}) != 0)
      return;
    // A raw stream frame opens with its size, big-endian.
    const std::string bytes = TestSupport::readFile(stream);
    if (bytes.size() < 4) return;
    const uint32_t size = uint32_t(uint8_t(bytes[0])) << 24 | uint32_t(uint8_t(bytes[1])) << 16 |
                          uint32_t(uint8_t(bytes[2])) << 8 | uint8_t(bytes[3]);
    if (size > bytes.size()) return;
    firstFrame.assign(bytes.begin(), bytes.begin() + size);
    setenv("HOME", folder.path().c_str(), 1);
    application = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
    window = std::make_unique<LMR::MainWindow>(application.get());
    previews = std::make_unique<LMR::ImagePreviewThread>(window.get(), window->getThreadPool());
    previews->start();
    tile = std::make_unique<WaitingTile>(previews.get());
    clipTile = std::make_unique<WaitingTile>(previews.get());
    clipTile->anyPicture = true;
    ready = true;
  }
};

void BM_QuicktimeTileWithLook(benchmark::State& state) {
  Environment* environment = Environment::get(state);
  if (!environment) return;
  for (auto _ : state) {
    environment->tile->requestPreview(environment->movie);
    if (!environment->tile->wait()) {
      state.SkipWithError("the tile came without the look");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuicktimeTileWithLook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same tile with the movie touched before each request, so that no kept
// tile stands for it: the whole decode and look every time.
void BM_QuicktimeTileWithLookTouched(benchmark::State& state) {
  Environment* environment = Environment::get(state);
  if (!environment) return;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string& movie = environment->movie;
    std::filesystem::last_write_time(movie, std::filesystem::last_write_time(movie) + std::chrono::seconds(1));
    state.ResumeTiming();
    environment->tile->requestPreview(movie);
    if (!environment->tile->wait()) {
      state.SkipWithError("the tile came without the look");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuicktimeTileWithLookTouched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ProResDecodeFrameOfTheTile(benchmark::State& state) {
  Environment* environment = Environment::get(state);
  if (!environment) return;
  const uint32_t b64a = proResFourCC("b64a");
  const int32_t rowBytes = proResBytesPerRow(kWidth, b64a, 0);
  std::vector<uint8_t> pixels(size_t(rowBytes) * kHeight);
  const ProResPixelBuffer destination{pixels.data(), rowBytes, b64a, kWidth, kHeight};
  ProResDecoderHandle decoder = proResOpenDecoder(0, nullptr);
  const std::vector<uint8_t>& frame = environment->firstFrame;
  for (auto _ : state) {
    if (proResDecodeFrame(decoder, frame.data(), int32_t(frame.size()), &destination, 0, 0) < 0) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  proResCloseDecoder(decoder);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProResDecodeFrameOfTheTile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The clip's look in the calculator as the worker sets it up, over a
// 384x216 ramp of grey and colour.
void BM_LookCalculatorOnTilePixels(benchmark::State& state) {
  Environment* environment = Environment::get(state);
  if (!environment) return;
  LMR::LookModel model;
  model.loadQuicktimeLook(environment->movie);
  CameraImageCore::CameraRefValueCalculator calculator(65535, 65536, 0, 33, 13);
  calculator.init(model.getCameraImageCore(), CameraImageCore::NodeId::kCdlPreLuts,
                  CameraImageCore::NodeId::kNormalisation, nullptr, 0);
  const int count = LMR::ImagePreviewThread::kLookWidth * LMR::ImagePreviewThread::kLookHeight;
  std::vector<int32_t> in(3 * size_t(count));
  std::vector<int32_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) in[i] = int32_t((i * 2654435761u) % 65536);
  for (auto _ : state) {
    calculator.processArray(in.data(), out.data(), count, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LookCalculatorOnTilePixels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What a tile spends on the look before any pixel: a look model, the clip's
// look keys read into it, and the calculator set up from it.
void BM_ClipLookSetUp(benchmark::State& state) {
  Environment* environment = Environment::get(state);
  if (!environment) return;
  for (auto _ : state) {
    LMR::LookModel model;
    model.loadQuicktimeLook(environment->movie);
    CameraImageCore::CameraRefValueCalculator calculator(65535, 65536, 0, 33, 13);
    calculator.init(model.getCameraImageCore(), CameraImageCore::NodeId::kCdlPreLuts,
                    CameraImageCore::NodeId::kNormalisation, nullptr, 0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClipLookSetUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The tile of one of the shared clips, from the request to the answer: asked
// again (the kept tile), or with the file touched before each request so
// that it is decoded anew.
void clipTile(benchmark::State& state, std::string (AppBench::BenchClipSet::*pick)() const, bool touched) {
  Environment* environment = Environment::get(state);
  if (!environment) return;
  const AppBench::BenchClipSet& clips = AppBench::BenchClipSet::get();
  if (!clips.made) {
    state.SkipWithError("the clips could not be made (ffmpeg, the movie generator)");
    return;
  }
  const std::string path = (clips.*pick)();
  WaitingTile& tile = *environment->clipTile;
  tile.requestPreview(path);
  if (!tile.wait()) {
    state.SkipWithError("the tile came without a picture");
    return;
  }
  for (auto _ : state) {
    if (touched) {
      state.PauseTiming();
      std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
      state.ResumeTiming();
    }
    tile.requestPreview(path);
    if (!tile.wait()) {
      state.SkipWithError("the tile came without a picture");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
using Clips = AppBench::BenchClipSet;
BENCHMARK_CAPTURE(clipTile, MxfHdKept, &Clips::mxfHd, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MxfHdDecoded, &Clips::mxfHd, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MovHdKept, &Clips::movHd, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MovHdDecoded, &Clips::movHd, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MxfUhdKept, &Clips::mxf, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MxfUhdDecoded, &Clips::mxf, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MovUhdKept, &Clips::mov, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, MovUhdDecoded, &Clips::mov, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, DpxHdKept, &Clips::dpxHd, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, DpxHdDecoded, &Clips::dpxHd, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, Dpx4kKept, &Clips::dpx, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(clipTile, Dpx4kDecoded, &Clips::dpx, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

}  // namespace ClipPreviewBenchCases
