#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AppTestFiles.h"
#include "MainWindowFixture.h"
#include "app/LookModel.h"
#include "app/LookPanel.h"
#include "app/MainWindow.h"
#include "app/PlaybackThread.h"
#include "app/Viewer.h"
#include "app/ViewerInfoOverlay.h"
#include "colorcore/cicIds.h"
#include "gui/ApplicationWindows.h"
#include "support/TemporaryFolder.h"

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
    ASSERT_TRUE(runUntil([&] { return window->isClipLookEditable() == row.editable; })) << name;
    EXPECT_EQ(window->isClipRec709(), row.rec709) << name;
    EXPECT_EQ(window->getViewer()->isNacreMode(), !row.editable) << name;
    EXPECT_FALSE(window->isMetaDataAvailable()) << name;
  }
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
  EXPECT_TRUE(window->isClipLookEditable());
  EXPECT_EQ(window->getClipExposureIndex(), 800);
  application->processMessages();
  EXPECT_FALSE(window->isClipLookEditable());
  EXPECT_TRUE(window->isClipRec709());
  EXPECT_EQ(window->getClipExposureIndex(), 1600);
  EXPECT_DOUBLE_EQ(modelExposureIndex(), 1600.0);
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
