#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/FileSystem.h"
#include "app/browser/ImagePreviewThread.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "gui/ApplicationWindows.h"
#include "gui/KovaResource.h"
#include "gui/Settings.h"
#include "gui/Tree.h"
#include "guicomponents/FileSystemItem.h"
#include "guicomponents/ImagePreviewElement.h"
#include "guicomponents/TreeViewSwitcher.h"
#include "metadata/MetaDatumMap.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace ImagePreviewBenchCases {

namespace {

constexpr int kSequences = 100;

// A folder of 100 two-frame 1920 x 1080 10-bit DPX sequences (every frame a
// hard link to one ImageMagick frame) and a window with the clip preview
// worker, for the whole run.
class BrowserEnvironment {
 public:
  static BrowserEnvironment* get(benchmark::State& state) {
    static std::unique_ptr<BrowserEnvironment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new BrowserEnvironment);
    if (!environment || !environment->ready) {
      state.SkipWithError("no OpenGL display (run under xvfb-run) or no ImageMagick");
      return nullptr;
    }
    return environment.get();
  }

  TestSupport::TemporaryFolder folder{"lumora-image-preview-bench"};
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
  std::unique_ptr<LMR::ImagePreviewThread> previews;
  // The frame each sequence's tile shows.
  std::vector<std::string> shownFrames;
  bool ready = false;

 private:
  BrowserEnvironment() {
    const std::string original = folder.file("frame.dpx");
    if (TestSupport::runProgram({"convert", "-size", "1920x1080", "gradient:red-blue", "-depth", "10", original}) != 0)
      return;
    const std::string clips = folder.file("clips");
    std::filesystem::create_directories(clips);
    for (int s = 0; s < kSequences; ++s) {
      for (int f = 1; f <= 2; ++f) {
        const std::string name = clips + "/shot" + std::to_string(s) + "_000" + std::to_string(f) + ".dpx";
        std::filesystem::create_hard_link(original, name);
        if (f == 1) shownFrames.push_back(name);
      }
    }
    setenv("HOME", folder.path().c_str(), 1);
    application = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
    window = std::make_unique<LMR::MainWindow>(application.get());
    window->resize(1400, 900);
    window->show();
    // The fonts, skins and tree icons, as the window's own set-up loads them.
    window->getResource()->load(window.get());
    application->getSettings()->setString("FileBrowser.HomeDirectory", clips);
    previews = std::make_unique<LMR::ImagePreviewThread>(window.get(), window->getThreadPool());
    previews->start();
    ready = true;
  }
};

GuiComponents::FileSystemItem* homeItem(LMR::FileSystem& browser) {
  GuiComponents::FileSystemItem* root = browser.getFirstItem();
  for (int i = 0; root && i < root->getChildCount(); ++i) {
    if (root->getChild(i)->getText() == "Home") return dynamic_cast<GuiComponents::FileSystemItem*>(root->getChild(i));
  }
  return nullptr;
}

// The first item whose thumbnail is not there yet; null when all are. Rows
// are given tiles only when drawn, so an item without one is scrolled into
// view, as the user scrolling down the folder does.
GuiComponents::FileSystemItem* firstWaiting(GuiComponents::FileSystemItem& home) {
  for (int i = 0; i < home.getChildCount(); ++i) {
    auto* item = dynamic_cast<GuiComponents::FileSystemItem*>(home.getChild(i));
    if (item && (!item->getTile() || !item->getTile()->isReady())) return item;
  }
  return nullptr;
}

// From the switch to preview mode until the browser has drawn every one of
// the 100 thumbnails, scrolling down as they arrive. A fresh browser each
// round, its folder scanned before the clock starts.
void BM_ClipBrowserPreviews(benchmark::State& state) {
  BrowserEnvironment* environment = BrowserEnvironment::get(state);
  if (!environment) return;
  Gui::ApplicationWindows& application = *environment->application;
  for (auto _ : state) {
    state.PauseTiming();
    auto browser = std::make_unique<LMR::FileSystem>(environment->window.get(), environment->previews.get());
    browser->resize(520, 860);
    while (!homeItem(*browser) || !homeItem(*browser)->isScanned() || homeItem(*browser)->isRunning()) {
      application.runPasses(1);
    }
    GuiComponents::FileSystemItem& home = *homeItem(*browser);
    state.ResumeTiming();
    browser->getSwitcher()->setViewType(GuiComponents::TreeViewSwitcher::Preview);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (GuiComponents::FileSystemItem* waiting = firstWaiting(home)) {
      if (std::chrono::steady_clock::now() > deadline) {
        state.SkipWithError("the thumbnails did not arrive within two minutes");
        return;
      }
      if (!waiting->getTile()) browser->getTree()->ensureItemVisible(waiting);
      application.runPasses(1);
    }
    // The pass that turns the last answers into thumbnails on screen.
    application.runPasses(1);
    state.PauseTiming();
    browser.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSequences);
}
BENCHMARK(BM_ClipBrowserPreviews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The peer: the DPX reader decoding the same 100 frames into 16-bit RGB on
// one thread, nothing uploaded or drawn.
void BM_DpxReaderSameFrames(benchmark::State& state) {
  BrowserEnvironment* environment = BrowserEnvironment::get(state);
  if (!environment) return;
  Kova::Memory::StandardMemAllocator allocator;
  for (auto _ : state) {
    for (const std::string& frame : environment->shownFrames) {
      Kova::Trelo::ImgReadOpDpx op(frame);
      MetaDatumMap meta;
      Tobel::img<unsigned short> image;
      if (op.open().isError || op.readFile(meta, false).isError) {
        state.SkipWithError("the DPX reader refused a frame");
        return;
      }
      const Kova::Trelo::ImageInfo info = op.getImageInfo(false);
      image.adjust(3, info.height, info.width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
      if (op.readImageToImage(meta, image).isError) {
        state.SkipWithError("the DPX reader refused a frame");
        return;
      }
      op.close();
      benchmark::DoNotOptimize(image);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSequences);
}
BENCHMARK(BM_DpxReaderSameFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

}  // namespace ImagePreviewBenchCases
