#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppTestFiles.h"
#include "CameraClipFixtures.h"
#include "MainWindowFixture.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/panel/SlopeOffsetPowerTab.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipState.h"
#include "app/window/MainWindow.h"
#include "colorcore/cicIds.h"
#include "gui/ApplicationWindows.h"
#include "gui/ColorWheel.h"
#include "gui/Label.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/InfoOverlay.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace MainWindowPlaybackTests {

namespace {

class MainWindowPlaybackTest : public MainWindowFixture {
 protected:
  // Runs the message loop until the condition holds; false after a long
  // safety limit of passes.
  bool runUntil(const std::function<bool()>& condition) {
    for (int pass = 0; pass < 2000; ++pass) {
      if (condition()) return true;
      application->runPasses(1);
    }
    return condition();
  }

  void writeSequence(const std::string& prefix, const char* gamma) {
    for (int n = 1; n <= 3; ++n) {
      AppTest::DpxFixture fixture;
      fixture.grey = static_cast<uint16_t>(n * 1000);
      if (gamma) fixture.chunks.push_back({"KOVA.KORINMETADATA", AppTest::snapshotRecord(gamma)});
      AppTest::writeDpx(folder.file(prefix + "_000" + std::to_string(n) + ".dpx"), fixture);
    }
  }

  double modelExposureIndex() {
    double value = 0.0;
    window->getLookModel()->getParameter(CameraImageCore::ParameterId::kExposureIndex, value, "exposure index");
    return value;
  }

  TestSupport::TemporaryFolder folder;
};

// Opening real DPX files and playing them: a Rec. 709 still locks look
// editing and shows the image without look, a log sequence unlocks it
// again; both times the overlay names what was opened with no format line
// (DPX has no frame size yet).
TEST_F(MainWindowPlaybackTest, OpenedSequencesSetLockAndFrameInformation) {
  window->initGui();
  window->show();
  LMR::ViewerInfoOverlay& overlay = *window->getViewerInfoOverlay();
  struct Row {
    const char* prefix;
    const char* gamma;
    const char* opened;
    bool editable;
    bool rec709;
  } rows[] = {{"video", "REC-709", "video_0001.dpx", false, true},
              {"log", nullptr, "log_[0001-0003].dpx", true, false}};
  for (const Row& row : rows) {
    writeSequence(row.prefix, row.gamma);
    window->openCommandLineFile({folder.file(row.opened)});
    window->getPlaybackThread()->play();
    const std::string name = row.opened;
    ASSERT_TRUE(runUntil([&] {
      const std::vector<std::string> lines = overlay.getLines();
      return !lines.empty() && lines[0] == name;
    })) << name;
    EXPECT_EQ(overlay.getLines(), (std::vector<std::string>{name, ""})) << name;
    ASSERT_TRUE(runUntil([&] { return window->getClipState()->isClipLookEditable() == row.editable; })) << name;
    EXPECT_EQ(window->getClipState()->isClipRec709(), row.rec709) << name;
    EXPECT_EQ(window->getViewer()->isNacreMode(), !row.editable) << name;
    EXPECT_FALSE(window->getClipState()->isMetaDataAvailable()) << name;
  }
}

// While a playback's next frame is on its way the window has nothing to
// draw: at half a frame a second, once the first played frame is shown, the
// message loop comes to rest until the next one arrives.
TEST_F(MainWindowPlaybackTest, APlaybackWaitingForItsNextFrameDrawsNothing) {
  const std::string path = folder.file("slow.mov");
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", path,
                                     "--frames", "8", "--rate", "24/1", "--key", "com.kova.camera.ProjectFps=22:500",
                                     "--key", "com.kova.camera.ColorGammaSxS=1:NACRE"}),
            0);
  window->initGui();
  window->show();
  window->openCommandLineFile({path});
  const Gui::Label& counter = *window->getPlayerToolbar()->getFrameCounterLabel();
  ASSERT_TRUE(runUntil([&] { return counter.getText() == "1/8"; }));
  window->getPlaybackThread()->play();
  ASSERT_TRUE(runUntil([&] { return counter.getText() == "2/8"; }));
  bool rested = false;
  for (int pass = 0; pass < 100 && !rested; ++pass) rested = !application->runPass();
  EXPECT_TRUE(rested);
  EXPECT_EQ(counter.getText(), "2/8");
}

// Reports raised on another thread run only on the GUI thread, in the order
// they were raised; the exposure index reaches both the look model and the
// window.
TEST_F(MainWindowPlaybackTest, ReportsFromTheRenderThreadRunInOrderOnTheGuiThread) {
  window->initGui();
  LMR::PlaybackThread& playback = *window->getPlaybackThread();
  std::thread renderer([&] {
    playback.encodingChecked(false, true);
    playback.exposureIndexFound(1600);
    playback.encodingChecked(false, false);
    playback.encodingChecked(true, false);
    playback.encodingChecked(false, true);
  });
  renderer.join();
  EXPECT_TRUE(window->getClipState()->isClipLookEditable());
  EXPECT_EQ(window->getClipState()->getClipExposureIndex(), 800);
  application->processMessages();
  EXPECT_FALSE(window->getClipState()->isClipLookEditable());
  EXPECT_TRUE(window->getClipState()->isClipRec709());
  EXPECT_EQ(window->getClipState()->getClipExposureIndex(), 1600);
  EXPECT_DOUBLE_EQ(modelExposureIndex(), 1600.0);
}

// A Rec. 709 still: the playback thread's notice takes overlay A, and the
// lock notice, raised after it, goes to B; the wheels are locked. A log
// sequence played after it frees them again.
TEST_F(MainWindowPlaybackTest, ARec709StillShowsBothNoticesAndLocksTheWheels) {
  window->initGui();
  window->show();
  writeSequence("video", "REC-709");
  window->openCommandLineFile({folder.file("video_0001.dpx")});
  GuiComponents::InfoOverlay& a = *window->getViewerMessages()->getOverlayA();
  GuiComponents::InfoOverlay& b = *window->getViewerMessages()->getOverlayB();
  ASSERT_TRUE(runUntil([&] { return b.isVisible(); }));
  EXPECT_TRUE(a.isVisible());
  EXPECT_EQ(a.getText(), LMR::PlaybackThread::kRec709Notice);
  EXPECT_EQ(b.getText(), "Clip has burned in look. Look modifications are not allowed.");
  EXPECT_EQ(b.getY(true) - a.getY(true), 50 + (a.getHeight() - b.getHeight()) / 2);
  LMR::SlopeOffsetPowerTab& cdl = window->getLookPanel()->getCdlTab();
  EXPECT_FALSE(cdl.getSlopeUnit().getWheel().isEnabled());

  writeSequence("log", nullptr);
  window->openCommandLineFile({folder.file("log_[0001-0003].dpx")});
  ASSERT_TRUE(runUntil([&] { return window->getClipState()->isClipLookEditable(); }));
  EXPECT_TRUE(cdl.getSlopeUnit().getWheel().isEnabled());
  EXPECT_FALSE(window->getViewer()->isNacreMode());
}

// A frame that cannot be rendered: the format notice with the frame's own
// error, no metadata; the look stays editable.
TEST_F(MainWindowPlaybackTest, AFrameThatCannotBeRenderedIsReportedAsUnsupported) {
  window->initGui();
  window->show();
  window->getClipState()->setMetaDataAvailable(true);
  // Cut off inside its header.
  AppTest::DpxFixture fixture;
  fixture.width = 64;
  fixture.height = 64;
  const std::string path = folder.file("broken_0001.dpx");
  AppTest::writeDpx(path, fixture);
  std::filesystem::resize_file(path, 1000);
  window->openCommandLineFile({path});
  // The still's own look came first: a still records none, which A says.
  GuiComponents::InfoOverlay& a = *window->getViewerMessages()->getOverlayA();
  GuiComponents::InfoOverlay& b = *window->getViewerMessages()->getOverlayB();
  ASSERT_TRUE(runUntil([&] { return b.isVisible() && b.getText().rfind("This frame cannot be shown\n", 0) == 0; }));
  EXPECT_GT(b.getText().size(), std::string("This frame cannot be shown\n").size()) << b.getText();
  EXPECT_EQ(a.getText(), "This file does not contain a look.");
  EXPECT_FALSE(window->getClipState()->isMetaDataAvailable());
  EXPECT_TRUE(window->getLookPanel()->getCdlTab().getSlopeUnit().getWheel().isEnabled());
}

// The first frame of a clip replaces a reference image on show, and the
// clip's lock state comes back. The look library's preview request gets a
// 356 x 200 copy of the frame on screen.
TEST_F(MainWindowPlaybackTest, AClipFrameLeavesPictraAndFeedsThePreviewSource) {
  window->initGui();
  window->show();
  LMR::Viewer& viewer = *window->getViewer();
  writeSequence("log", nullptr);
  viewer.setPictraShown(true);
  window->openCommandLineFile({folder.file("log_[0001-0003].dpx")});
  ASSERT_TRUE(runUntil([&] { return !viewer.isPictraShown(); }));
  EXPECT_TRUE(window->getClipState()->isClipLookEditable());
  // The reference image is frame 0 as well: the clip's frame is known by its size.
  const AppTest::DpxFixture clipFrame;
  ASSERT_TRUE(runUntil([&] {
    std::shared_ptr<GuiComponents::Image> image = viewer.getImage();
    return image && image->getFrameNumber() == 0 && image->getWidth() == clipFrame.width;
  }));
  EXPECT_EQ(window->getClipState()->getPreviewSource(), nullptr);
  window->getClipDisplay()->requestPreviewImage();
  ASSERT_TRUE(runUntil([&] { return window->getClipState()->getPreviewSource() != nullptr; }));
  sefra::Texture& copy = *window->getClipState()->getPreviewSource();
  EXPECT_EQ(copy.getWidth(), 356);
  EXPECT_EQ(copy.getHeight(), 200);
  const std::vector<uint16_t> source = readTexture16(viewer.getTexture());
  const std::vector<uint16_t> samples = readTexture16(copy);
  ASSERT_FALSE(source.empty());
  ASSERT_EQ(samples.size() % 356, 0u);
  // A uniform frame stays uniform when stretched.
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  EXPECT_NEAR(*low, source[0], 1);
  EXPECT_NEAR(*high, source[0], 1);
}

// A camera movie played the moment its first picture shows, the loop run as
// the program runs it (its waits and what it does in them included): every
// frame from the start is shown, in order (a loop held up at the first
// frames passed over some). How soon the first new one follows the press is
// timed from outside, beside its goal, by the play-at-open row of
// scripts/bench-peers, not here.
TEST_F(MainWindowPlaybackTest, AClipPlayedAsItOpensShowsEveryFrameFromItsStart) {
  constexpr int kFrames = 12;
  window->initGui();
  window->show();
  LMR::Viewer& viewer = *window->getViewer();
  const std::shared_ptr<GuiComponents::Image> before = viewer.getImage();
  // The clip's frame on show, -1 before its first.
  const auto shownFrame = [&] {
    const std::shared_ptr<GuiComponents::Image> image = viewer.getImage();
    return image && image != before ? image->getFrameNumber() : int64_t{-1};
  };
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  const auto pass = [&] {
    const auto start = Clock::now();
    application->runPass();
    application->waitForWork(start);
    return start < deadline;
  };
  window->openCommandLineFile({AppTest::cameraClips().cameraMov});
  while (shownFrame() != 0) ASSERT_TRUE(pass()) << "the clip's first frame did not show";
  window->getPlaybackThread()->play();
  std::vector<int64_t> shown{0};
  while (shown.back() < kFrames && pass()) {
    const int64_t frame = shownFrame();
    if (frame != shown.back()) shown.push_back(frame);
  }
  window->getPlaybackThread()->stop();
  std::vector<int64_t> expected(kFrames + 1);
  for (int n = 0; n <= kFrames; ++n) expected[n] = n;
  EXPECT_EQ(shown, expected);
}

// Reports still queued when the window goes are dropped, not run on it.
TEST_F(MainWindowPlaybackTest, QueuedReportsEndWithTheWindow) {
  window->initGui();
  LMR::PlaybackThread& playback = *window->getPlaybackThread();
  std::thread renderer([&] {
    playback.exposureIndexFound(3200);
    playback.clipMetadataAvailable(true);
  });
  renderer.join();
  window.reset();
  application->processMessages();
  SUCCEED();
}

}  // namespace

}  // namespace MainWindowPlaybackTests
