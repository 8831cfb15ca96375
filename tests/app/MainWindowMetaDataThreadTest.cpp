#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "CameraClipFixtures.h"
#include "MainWindowFixture.h"
#include "app/metadata/MetaDataPanel.h"
#include "app/metadata/MetaDataTab.h"
#include "app/metadata/MetaDataThread.h"
#include "app/window/ClipState.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Label.h"
#include "metadata/KovaFileHeaderV3.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace MainWindowMetaDataThreadTests {

namespace {

constexpr int kReelOffset = 1272;

KovaRawMeta::KovaFileHeaderV3 headerWithReel(const char* reel) {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0, sizeof header.bytes);
  std::memcpy(header.bytes + kReelOffset, reel, std::strlen(reel));
  return header;
}

class MainWindowMetaDataThreadTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->initGui();
  }

  std::string shownReel() {
    LMR::MetaDataTab& tab = *window->getMetaDataPanel()->getTab("General Information");
    for (auto [name, value] : tab.getRowLabels(tab.getGroupWidget("Clip"))) {
      if (name->isVisible() && name->getText() == "Reel") return value->getText();
    }
    return "<absent>";
  }

  bool runUntil(const std::function<bool()>& condition) {
    for (int pass = 0; pass < 2000; ++pass) {
      if (condition()) return true;
      application->runPasses(1);
    }
    return condition();
  }

  // The shown rows of every group of a tab, "group/name" to value.
  std::map<std::string, std::string> shownRows(const char* tabName) {
    std::map<std::string, std::string> rows;
    LMR::MetaDataTab& tab = *window->getMetaDataPanel()->getTab(tabName);
    for (const char* group : {"Clip", "Camera", "Image", "Lens", "VFX", "Look & Color", "CDL"}) {
      if (!tab.getGroupWidget(group)) continue;
      for (auto [name, value] : tab.getRowLabels(tab.getGroupWidget(group))) {
        if (name->isVisible() && !name->getText().empty()) rows[std::string(group) + "/" + name->getText()] = value->getText();
      }
    }
    return rows;
  }
};

// The window's worker fills the window's own panel.
TEST_F(MainWindowMetaDataThreadTest, FillsTheWindowsPanel) {
  LMR::MetaDataThread* thread = window->getMetaDataThread();
  ASSERT_NE(thread, nullptr);
  thread->postHeader(headerWithReel("C003"));
  thread->waitUntilIdle();
  application->runPasses(2);
  window->getMetaDataPanel()->setVisible(true);
  application->runPasses(2);
  EXPECT_EQ(shownReel(), "C003 ");
}

// Rows still being built, or still on their way to the GUI thread, when the
// window closes never reach the deleted panel.
TEST_F(MainWindowMetaDataThreadTest, ClosingWithUpdatesUnderWay) {
  LMR::MetaDataThread* thread = window->getMetaDataThread();
  ASSERT_NE(thread, nullptr);
  window->getMetaDataPanel()->setVisible(true);
  std::thread poster([thread] {
    for (int i = 0; i < 50; ++i) thread->postHeader(headerWithReel(i % 2 ? "A001" : "B002"));
  });
  poster.join();
  application->runPasses(1);
  window.reset();
  application->runPasses(2);
}

// Movies without a camera header (ffmpeg's ProRes MXF, a camera-layout
// movie of ffmpeg's frames without camera keys) list what their reader
// knows (the MXF's start time code among it), and no row shows a zero for a
// value the clip never had.
TEST_F(MainWindowMetaDataThreadTest, ClipsWithoutCameraHeaderShowWhatTheReaderKnows) {
  const std::string movie = home->file("foreign.mov");
  const std::string stream = home->file("foreign.prores");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25",
                                     "-frames:v", "3", "-c:v", "prores_ks", "-f", "rawvideo", "-y", stream}),
            0);
  // The camera's movie layout around ffmpeg's frames, without any camera key.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", movie,
                                     "--frames", "3", "--width", "320", "--height", "180", "--rate", "25/1",
                                     "--prores-stream", stream, "--no-default-keys"}),
            0);
  const struct {
    std::string path;
    std::map<std::string, std::string> expected;
  } clips[] = {{AppTest::cameraClips().foreignMxf,
                {{"Image/Image Width", "360 "}, {"Image/Image Height", "200 "}, {"Image/Project FPS", "24.000 "},
                 {"Image/Frame Count", "48 "}, {"Image/Timecode IN", "01:00:00:00 "}}},
               {movie,
                {{"Image/Image Width", "320 "}, {"Image/Image Height", "180 "}, {"Image/Project FPS", "25.000 "},
                 {"Image/Frame Count", "3 "}}}};
  window->show();
  for (const auto& clip : clips) {
    window->openCommandLineFile({clip.path});
    ASSERT_TRUE(runUntil([&] {
      return window->getClipState()->isMetaDataAvailable() && window->getClipState()->getCurrentClipPath() == clip.path;
    })) << clip.path;
    window->toggleMetaDataPanel();
    std::map<std::string, std::string> rows;
    ASSERT_TRUE(runUntil([&] {
      rows = shownRows("General Information");
      return rows["Image/Image Width"] == clip.expected.at("Image/Image Width");
    })) << clip.path << " " << testing::PrintToString(rows);
    for (const auto& [row, value] : clip.expected) EXPECT_EQ(rows[row], value) << clip.path << " " << row;
    for (const char* tab : {"General Information", "Clip, Camera & Image", "Look & Color"}) {
      for (const auto& [row, value] : shownRows(tab)) {
        // A time code may well be all zeros; any other value must not.
        const bool zero = value.find_first_not_of("0. ") == std::string::npos;
        EXPECT_FALSE(zero) << clip.path << " " << row << " " << value;
        EXPECT_EQ(value.find("????"), std::string::npos) << clip.path << " " << row;
      }
    }
    window->toggleMetaDataPanel();
  }
}

}  // namespace

}  // namespace MainWindowMetaDataThreadTests
