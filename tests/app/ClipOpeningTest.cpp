#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "MainWindowFixture.h"
#include "PlaybackFixture.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "support/TemporaryFolder.h"

namespace ClipOpeningTests {

using Events = std::vector<std::string>;
using LMR::PlaybackThread;
using ClipInfoPtr = std::shared_ptr<const Clips::ClipInfo>;

namespace {

// What openClip reports on the caller's thread, in order.
class OpenReports {
 public:
  explicit OpenReports(PlaybackThread& thread) {
    connections[0] = thread.clipOpened.connect([this](const std::string&, const ClipInfoPtr& info) {
      if (info->traits.stillFrames) events.push_back("opened");
    });
    connections[1] = thread.noticeRaised.connect([this](const std::string& text) {
      events.push_back(text == PlaybackThread::kNacreNotice   ? "notice N"
                       : text == PlaybackThread::kRec709Notice ? "notice R"
                                                               : "notice " + text);
    });
    connections[2] = thread.encodingChecked.connect([this](bool log, bool rec709) {
      events.push_back(std::string("log ") + (log ? "1" : "0") + " rec709 " + (rec709 ? "1" : "0"));
    });
    connections[3] = thread.exposureIndexFound.connect([this](unsigned index) { events.push_back("ei " + std::to_string(index)); });
  }
  Events events;

 private:
  boost::signals2::scoped_connection connections[4];
};

}  // namespace

using ClipOpeningTest = PlaybackFixture;
using ClipOpeningWindowTest = MainWindowFixture;

// The DPX encoding decision, row by row, on frames with and without the
// camera header: the colour gamma of the snapshot record, the file name
// "pictra.dpx" and whether the viewer shows the reference image decide log
// encoding, Rec. 709 and the notice.
TEST_F(ClipOpeningWindowTest, DpxEncodingDecisionTable) {
  struct Row {
    const char* gamma;  // null: no snapshot record
    bool pictra;
    bool shown;
    bool cameraHeader;
    Events expected;
  } rows[] = {
      {nullptr, true, false, false, {"opened", "log 1 rec709 0"}},
      {nullptr, true, true, true, {"opened", "log 1 rec709 0"}},
      {nullptr, false, true, false, {"opened", "log 1 rec709 0"}},
      {nullptr, false, false, true, {"opened", "notice N", "log 1 rec709 0"}},
      {"REC-709", true, false, false, {"opened", "notice R", "log 0 rec709 1"}},
      {"REC-709", false, true, true, {"opened", "notice R", "log 0 rec709 1"}},
      {"LOOK", true, true, false, {"opened", "log 1 rec709 0"}},
      {"LOOK", false, false, true, {"opened", "log 1 rec709 0"}},
      {"LOOK", false, true, false, {"opened", "log 0 rec709 0"}},
      {"NACRE", false, true, true, {"opened", "log 1 rec709 0"}},
      {"", false, true, false, {"opened", "notice N", "log 1 rec709 0"}},
      {"", false, false, true, {"opened", "log 1 rec709 0"}},
      {"", true, true, false, {"opened", "log 1 rec709 0"}},
  };
  window->initGui();
  PlaybackThread& playback = *window->getPlaybackThread();
  LMR::Viewer& viewer = *window->getViewer();
  TestSupport::TemporaryFolder folder;
  int index = 0;
  for (const Row& row : rows) {
    const std::string dir = folder.file("row" + std::to_string(index++));
    std::filesystem::create_directory(dir);
    const std::string path = dir + (row.pictra ? "/pictra.dpx" : "/still.dpx");
    AppTest::DpxFixture fixture;
    if (row.gamma) fixture.chunks.push_back({"KOVA.KORINMETADATA", AppTest::snapshotRecord(row.gamma)});
    if (row.cameraHeader) fixture.chunks.push_back({"KOVA.RAWMETADATAV3", AppTest::cameraHeader(24000, 0)});
    AppTest::writeDpx(path, fixture);
    viewer.setPictraShown(row.shown);
    OpenReports reports(playback);
    playback.openClip(path, 0);
    EXPECT_EQ(reports.events, row.expected) << path << " gamma " << (row.gamma ? row.gamma : "absent") << " shown "
                                            << row.shown;
    EXPECT_EQ(playback.isPictraImage(path), row.pictra || row.shown) << path;
    EXPECT_EQ(playback.isNacreEncoded(path), row.gamma && std::string(row.gamma) == "NACRE") << path;
  }
}

// A sequence opened by its browser name gets the Rec. 709 check its frames
// get one by one.
TEST_F(ClipOpeningWindowTest, Rec709SequenceByItsBrowserNameIsLocked) {
  window->initGui();
  PlaybackThread& playback = *window->getPlaybackThread();
  TestSupport::TemporaryFolder folder;
  AppTest::DpxFixture fixture;
  fixture.chunks.push_back({"KOVA.KORINMETADATA", AppTest::snapshotRecord("REC-709")});
  for (const char* name : {"/shot_0001.dpx", "/shot_0002.dpx"}) AppTest::writeDpx(folder.path() + name, fixture);
  OpenReports reports(playback);
  playback.openClip(folder.path() + "/shot_[0001-0002].dpx", 0);
  EXPECT_EQ(reports.events, (Events{"opened", "notice R", "log 0 rec709 1"}));
}

// A browser name with a range opens a sequence of that many frames, a plain
// file a clip of one frame; the picture size is the reader's.
TEST_F(ClipOpeningTest, SequenceNamesGiveTheFrameCount) {
  AppTest::writeDpx(folder->file("shot_0001.dpx"), AppTest::DpxFixture{});
  playback->openClip(folder->file("shot_[0001-0100].dpx"), 0);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(waitFor([](const Events& all) { return std::find(all.begin(), all.end(), "range 100 0 99 0") != all.end(); }));
  takeEvents();
  playback->openClip(folder->file("shot_0001.dpx"), 5);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(waitFor([](const Events& all) { return std::find(all.begin(), all.end(), "range 1 0 0 0") != all.end(); }));
  EXPECT_EQ(takeEvents(), (Events{"no metadata", "pos 0"}));
  std::string width, height;
  playback->getImageSizeText("", width, height);
  EXPECT_EQ(width + "x" + height, "8x4");
}

// Any extension but dpx, mov and mxf is refused with the path in the
// message; a running playback is told to stop first. A DPX opened during a
// playback plays on.
TEST_F(ClipOpeningTest, OtherExtensionsAreRefusedAndPlaybackHandsOver) {
  PlaybackThread& p = *playback;
  p.openClip(writeSequence(4), 0);
  p.configureFps(PlaybackThread::kRateOff);
  p.configureLoopMode(1);
  ASSERT_TRUE(settle());
  p.play();
  ASSERT_TRUE(waitForCount("started", 1));
  const std::string second = folder->file("other_0001.dpx");
  AppTest::writeDpx(second, AppTest::DpxFixture{});
  p.openClip(second, 0);
  ASSERT_TRUE(waitForCount("started", 2));
  EXPECT_GE(count("stopped"), 1);

  const std::string refused[] = {"clip.avi", "clip.mov.txt", "noextension", "folder.dpx/clip",
                                 folder->file("seq_0001.dpx.bak")};
  for (const std::string& path : refused) {
    try {
      p.openClip(path, 0);
      ADD_FAILURE() << path << " opened";
    } catch (const ErrorValue& error) {
      EXPECT_EQ(error.message, "Unknown file format: " + path);
    }
  }
  ASSERT_TRUE(waitForCount("stopped", 2));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(count("failed"), 0);
}

}  // namespace ClipOpeningTests
