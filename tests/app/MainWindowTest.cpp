#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "AppTestFiles.h"
#include "PrivateDisplay.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "base/ResourcePool.h"
#include "gui/ApplicationWindows.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "support/TemporaryFolder.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!GuiTest::usePrivateDisplay(reason)) GTEST_SKIP() << reason;
    home = std::make_unique<TestSupport::TemporaryFolder>("lumora-app-home");
    setenv("HOME", home->path().c_str(), 1);
    application = std::make_unique<Gui::ApplicationWindows>("LumoraAppTest", nullptr);
    window = std::make_unique<LMR::MainWindow>(application.get());
  }
  void TearDown() override {
    window.reset();
    application.reset();
    home.reset();
  }

  std::unique_ptr<TestSupport::TemporaryFolder> home;
  std::unique_ptr<Gui::ApplicationWindows> application;
  std::unique_ptr<LMR::MainWindow> window;
};

}  // namespace

// The constructor prepares four distinct pooled images, the one-stage frame
// queue and the minimum size; initGui starts the playback thread on them.
TEST_F(MainWindowTest, ConstructionPreparesThePlaybackResources) {
  EXPECT_EQ(window->getMinimumWidth(), 1350);
  EXPECT_EQ(window->getMinimumHeight(), 700);
  EXPECT_EQ(window->getFramePipeline()->getQueueCount(), 2);
  EXPECT_EQ(window->getCurrentClipPath(), "pictra.dpx");
  EXPECT_EQ(window->getPlaybackThread(), nullptr);
  {
    std::set<GuiComponents::TextureImage*> distinct;
    std::shared_ptr<GuiComponents::TextureImage> held[4];
    for (auto& image : held) {
      image = window->getTexturePool()->acquire();
      distinct.insert(image.get());
      EXPECT_EQ(image->threadPool, window->getThreadPool());
    }
    EXPECT_EQ(distinct.size(), 4u);
  }
  window->initGui();
  ASSERT_NE(window->getPlaybackThread(), nullptr);
  EXPECT_TRUE(window->getPlaybackThread()->isRunning());
}

// Closing the window while a looping playback keeps every pooled image in
// flight ends the worker instead of leaving it waiting for an image.
TEST_F(MainWindowTest, ClosingDuringPlaybackEndsTheWorker) {
  window->initGui();
  TestSupport::TemporaryFolder folder;
  for (int n = 1; n <= 3; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "loop_%04d.dpx", n);
    AppTest::writeDpx(folder.file(name), AppTest::DpxFixture{});
  }
  LMR::PlaybackThread& playback = *window->getPlaybackThread();
  std::mutex mutex;
  std::condition_variable rendered;
  int frames = 0;
  playback.framePositionChanged.connect([&](int, int, int, int, unsigned) {
    std::lock_guard<std::mutex> lock(mutex);
    ++frames;
    rendered.notify_all();
  });
  playback.openClip(folder.file("loop_[0001-0003].dpx"), 0);
  playback.configureFps(LMR::PlaybackThread::kRateOff);
  playback.configureLoopMode(1);
  playback.play();
  // Nobody takes frames off the queue: after four the worker waits for an image.
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(rendered.wait_for(lock, std::chrono::seconds(60), [&] { return frames >= 4; }))
        << frames << " frames; " << playback.getError().message;
  }
  window.reset();
  SUCCEED();
}
