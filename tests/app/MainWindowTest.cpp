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
#include "MainWindowFixture.h"
#include "app/look/LookModel.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainWindow.h"
#include "base/ResourcePool.h"
#include "gui/ApplicationWindows.h"
#include "gui/Settings.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "support/TemporaryFolder.h"

namespace MainWindowTests {

using MainWindowTest = MainWindowFixture;

// The constructor prepares four distinct pooled images, the one-stage frame
// queue and the minimum size; initGui makes the viewer on the frame queue and
// starts the playback thread.
TEST_F(MainWindowTest, ConstructionPreparesThePlaybackResources) {
  EXPECT_EQ(window->getMinimumWidth(), 1350);
  EXPECT_EQ(window->getMinimumHeight(), 700);
  EXPECT_EQ(window->getFramePipeline()->getQueueCount(), 2);
  EXPECT_EQ(window->getClipState()->getCurrentClipPath(), "pictra.dpx");
  EXPECT_EQ(window->getPlaybackThread(), nullptr);
  EXPECT_EQ(window->getViewer(), nullptr);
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
  ASSERT_NE(window->getViewer(), nullptr);
  ASSERT_NE(window->getPlaybackThread(), nullptr);
  EXPECT_TRUE(window->getPlaybackThread()->isRunning());
}

// The program starts with a new look in the target colour space of the
// preferences: the history holds no look in another target, so a step back
// from the start look changes nothing.
TEST_F(MainWindowTest, TheStartLookIsInTheTargetOfThePreferences) {
  application->getSettings()->setString("ColorSpace.TargetColorSpace", "P3-D65");
  window->initGui();
  ASSERT_EQ(window->getLookModel()->getTargetColorSpaceName(), "P3-D65");
  window->getLookCommands()->undoSlot();
  EXPECT_EQ(window->getLookModel()->getTargetColorSpaceName(), "P3-D65");
  EXPECT_FALSE(window->getLookModel()->isModified());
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

// A frame asked for through the window's playback thread is drawn by the
// window's viewer, which takes it off the frame queue.
TEST_F(MainWindowTest, OpenedFramesReachTheViewer) {
  window->initGui();
  window->setPosition(0, 0, true);
  window->show();
  LMR::Viewer& viewer = *window->getViewer();
  viewer.resize(640, 360);
  TestSupport::TemporaryFolder folder;
  for (int n = 1; n <= 8; ++n) {
    AppTest::DpxFixture fixture;
    fixture.width = 64;
    fixture.height = 36;
    char name[32];
    std::snprintf(name, sizeof(name), "shot_%04d.dpx", n);
    AppTest::writeDpx(folder.file(name), fixture);
  }
  window->getPlaybackThread()->openClip(folder.file("shot_[0001-0008].dpx"), 5);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto shown = [&] {
    const std::shared_ptr<GuiComponents::Image> image = viewer.getImage();
    return image && image->getFrameNumber() == 5 && image->getWidth() == 64;
  };
  while (!shown() && std::chrono::steady_clock::now() < deadline) application->runPasses(1);
  EXPECT_TRUE(shown());
}

}  // namespace MainWindowTests
