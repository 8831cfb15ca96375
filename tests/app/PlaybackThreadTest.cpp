#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppTestFiles.h"
#include "CameraClipFixtures.h"
#include "PlaybackFixture.h"
#include "app/playback/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "base/ResourcePool.h"
#include "guicomponents/image/TextureImage.h"
#include "support/ThreadNames.h"

namespace PlaybackThreadTests {

using Events = std::vector<std::string>;

namespace {

bool hasEvent(const Events& all, const std::string& event) {
  for (const std::string& e : all)
    if (e == event) return true;
  return false;
}


}  // namespace

using PlaybackThreadTest = PlaybackFixture;

// A 24-frame sequence: each request shows the frame the table gives, the
// frame that reaches the queue is that frame (its grey level its number),
// and in and out points limit stepping without rendering themselves.
TEST_F(PlaybackThreadTest, RequestsAndStepsShowTheFramesOfTheTable) {
  const std::string sequence = writeSequence(24);
  playback->openClip(sequence, 0);
  // After opening: opening a clip clears what is still queued.
  playback->configureFps(LMR::PlaybackThread::kRateOff);
  ASSERT_TRUE(settle());
  EXPECT_EQ(takeEvents(), (Events{"no metadata", "pos 0"}));
  ASSERT_TRUE(waitForFrames(1));
  EXPECT_EQ(takeFrames(), (std::vector<std::string>{"0 0"}));
  EXPECT_TRUE(waitFor([](const Events& all) { return hasEvent(all, "range 24 0 23 0"); }));

  struct Step {
    const char* what;
    std::function<void()> request;
    int shown;  // -1: nothing rendered
  };
  LMR::PlaybackThread& p = *playback;
  const Step steps[] = {
      {"last frame", [&] { p.goToLastFrame(); }, 23},
      {"beyond the clip", [&] { p.renderFrame(100); }, 23},
      {"forward from the last frame wraps to the in point", [&] { p.stepForward(); }, 0},
      {"backward from frame 0 wraps to the last frame", [&] { p.stepBackward(); }, 23},
      {"out point", [&] { p.setOutPoint(10); }, -1},
      {"in point", [&] { p.setInPoint(5); }, -1},
      {"stepping limits to the new range", [&] { p.stepForward(); }, 5},
      {"frame 10", [&] { p.renderFrame(10); }, 10},
      {"forward stays at the out point", [&] { p.stepForward(); }, 10},
      {"in point request", [&] { p.goToInPoint(); }, 5},
      {"backward stays at the in point", [&] { p.stepBackward(); }, 5},
      {"out point request", [&] { p.goToOutPoint(); }, 10},
      {"first frame", [&] { p.goToFirstFrame(); }, 0},
      {"current frame again", [&] { p.refreshFrame(); }, 0},
  };
  for (const Step& step : steps) {
    step.request();
    ASSERT_TRUE(settle()) << step.what;
    const Events expected = step.shown < 0 ? Events{} : Events{"pos " + std::to_string(step.shown)};
    EXPECT_EQ(takeEvents(), expected) << step.what;
    if (step.shown >= 0) {
      ASSERT_TRUE(waitForFrames(1)) << step.what;
      const std::vector<std::string> frames = takeFrames();
      EXPECT_EQ(frames, (std::vector<std::string>{std::to_string(step.shown) + " " +
                                                  std::to_string(step.shown * 1000)}))
          << step.what;
    }
  }
  EXPECT_FALSE(playback->getError().isError);
}

// Playing runs from the frame after the current one to the out point and
// stops there, clearing the rate with (0, 0) as every stop does; looping wraps at either end of the
// range, forwards and backwards; a stop reports (0, 0) before stopping.
TEST_F(PlaybackThreadTest, PlaybackStopsOrWrapsAtTheRange) {
  const std::string sequence = writeSequence(24);
  LMR::PlaybackThread& p = *playback;
  p.openClip(sequence, 7);
  p.configureFps(LMR::PlaybackThread::kRateOff);
  p.setInPoint(5);
  p.setOutPoint(10);
  ASSERT_TRUE(settle());
  takeEvents();
  ASSERT_TRUE(waitForFrames(1));
  takeFrames();

  p.play();
  ASSERT_TRUE(waitForCount("stopped", 1));
  EXPECT_EQ(takeEvents(), (Events{"started", "pos 8", "pos 9", "pos 10", "rate 0 0", "stopped"}));
  ASSERT_TRUE(waitForFrames(3));
  EXPECT_EQ(takeFrames(), (std::vector<std::string>{"8 8000", "9 9000", "10 10000"}));
  EXPECT_FALSE(p.isPlaying());

  struct Loop {
    int step;
    int from;
    Events start;
  } loops[] = {{1, 9, {"pos 10", "pos 5", "pos 6", "pos 7"}}, {-1, 6, {"pos 5", "pos 10", "pos 9", "pos 8"}}};
  p.configureLoopMode(1);
  // Frame requests clear the queue: the loop mode must be handled first.
  ASSERT_TRUE(settle());
  for (const Loop& loop : loops) {
    p.setStep(loop.step);
    p.renderFrame(loop.from);
    ASSERT_TRUE(settle());
    takeEvents();
    const int startedBefore = count("started");
    p.play();
    ASSERT_TRUE(waitForCount("started", startedBefore + 1));
    ASSERT_TRUE(waitFor([&](const Events& all) {
      size_t positions = 0;
      for (size_t i = all.size(); i-- > 0 && all[i] != "started";)
        if (all[i].rfind("pos", 0) == 0) ++positions;
      return positions >= loop.start.size();
    }));
    const int stoppedBefore = count("stopped");
    p.stop();
    ASSERT_TRUE(waitForCount("stopped", stoppedBefore + 1));
    const Events seen = takeEvents();
    ASSERT_GE(seen.size(), loop.start.size() + 3);
    EXPECT_EQ(seen.front(), "started");
    EXPECT_EQ(Events(seen.begin() + 1, seen.begin() + 1 + static_cast<long>(loop.start.size())), loop.start)
        << "step " << loop.step;
    EXPECT_EQ(Events(seen.end() - 2, seen.end()), (Events{"rate 0 0", "stopped"}));
    takeFrames();
  }
  p.setStep(0);
  EXPECT_FALSE(p.getError().isError);
}

// Before the first clip there is no frame count: steps, plays and frame
// requests do nothing, and the worker lives on to open a clip afterwards.
TEST_F(PlaybackThreadTest, RequestsBeforeTheFirstClipAreIgnored) {
  LMR::PlaybackThread& p = *playback;
  p.stepForward();
  p.stepBackward();
  p.play();
  p.renderFrame(3);
  p.goToLastFrame();
  p.refreshFrame();
  ASSERT_TRUE(settle());
  EXPECT_EQ(takeEvents(), Events{});
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isRunning());
  EXPECT_FALSE(p.getError().isError);

  p.openClip(writeSequence(3), 2);
  ASSERT_TRUE(settle());
  EXPECT_EQ(takeEvents(), (Events{"no metadata", "pos 2"}));
}

// Render requests replace each other: while the worker waits for a pool
// image, the requests posted meanwhile leave only the newest one. Which
// request the worker took before it waited depends on when it ran (on a
// busy machine the second may replace the first before the worker sees
// either), so one earlier position may come before the newest, never more.
TEST_F(PlaybackThreadTest, OnlyTheNewestFrameRequestIsRendered) {
  LMR::PlaybackThread& p = *playback;
  p.openClip(writeSequence(6), 0);
  p.configureFps(LMR::PlaybackThread::kRateOff);
  ASSERT_TRUE(settle());
  takeEvents();
  // Frame 0 must have left the queue, or the test could not take all four images.
  ASSERT_TRUE(waitForFrames(1));
  takeFrames();
  std::vector<std::shared_ptr<GuiComponents::TextureImage>> held;
  for (int i = 0; i < 4; ++i) held.push_back(images->acquire());
  p.renderFrame(1);
  p.renderFrame(2);
  p.renderFrame(3);
  p.renderFrame(4);
  held.clear();
  ASSERT_TRUE(settle());
  const Events seen = takeEvents();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "pos 4");
  ASSERT_LE(seen.size(), 2u) << ::testing::PrintToString(seen);
  if (seen.size() == 2) {
    EXPECT_TRUE(seen[0] == "pos 1" || seen[0] == "pos 2" || seen[0] == "pos 3") << seen[0];
  }
}

// In and out points set while frame requests wait survive the newer request
// that replaces those frames, and so does a refresh asked for meanwhile: its
// caller waits for it (the clip display takes the preview picture when it
// comes).
TEST_F(PlaybackThreadTest, PointsAndARefreshAskedForBeforeAFrameRequestAreKept) {
  LMR::PlaybackThread& p = *playback;
  p.openClip(writeSequence(6), 0);
  p.configureFps(LMR::PlaybackThread::kRateOff);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(waitForFrames(1));
  takeFrames();
  int inPoint = -1;
  int outPoint = -1;
  boost::signals2::scoped_connection points = p.framePositionChanged.connect(
      [&](int, int, int in, int out, unsigned) { inPoint = in, outPoint = out; });
  const int refreshesBefore = refreshCount();
  // With every image held the worker waits inside the first request, so the
  // points, the refresh and the second request are all still queued.
  std::vector<std::shared_ptr<GuiComponents::TextureImage>> held;
  for (int i = 0; i < 4; ++i) held.push_back(images->acquire());
  p.renderFrame(1);
  p.setInPoint(2);
  p.setOutPoint(4);
  p.postRefresh();
  p.renderFrame(3);
  held.clear();
  ASSERT_TRUE(waitFor([&](const Events& all) { return hasEvent(all, "pos 3"); }));
  ASSERT_TRUE(settle());
  points.disconnect();
  EXPECT_EQ(inPoint, 2);
  EXPECT_EQ(outPoint, 4);
  // The one asked for above and settle's own, which may return on the first
  // when the worker answers it after the frame.
  EXPECT_TRUE(waitForRefreshes(refreshesBefore + 2)) << "the refresh asked for before the second request was dropped";
}

// A frame that cannot be read, its file gone from the sequence, fails its
// cycle (and a playback through it) as missing, and the worker goes on with
// the next request. Its position is told before its failure: the next step
// starts from it.
TEST_F(PlaybackThreadTest, AnUnreadableFrameFailsOnlyItsCycle) {
  LMR::PlaybackThread& p = *playback;
  const std::string sequence = writeSequence(6);
  ASSERT_EQ(std::remove(folder->file("seq_0004.dpx").c_str()), 0);
  p.openClip(sequence, 0);
  p.configureFps(LMR::PlaybackThread::kRateOff);
  ASSERT_TRUE(settle());
  p.renderFrame(3);
  ASSERT_TRUE(settle());
  EXPECT_EQ(takeEvents(), (Events{"no metadata", "pos 0", "pos 3", "missing"}));

  p.renderFrame(1);
  p.play();
  ASSERT_TRUE(waitForCount("missing", 2));
  ASSERT_TRUE(settle());
  EXPECT_EQ(takeEvents(), (Events{"pos 1", "started", "pos 2", "rate 0 0", "stopped", "pos 3", "missing"}));
  EXPECT_FALSE(p.isPlaying());

  p.renderFrame(5);
  ASSERT_TRUE(settle());
  EXPECT_EQ(takeEvents(), (Events{"pos 5"}));
  EXPECT_TRUE(p.isRunning());
}

// The worker renders a movie's next frame while the opening's first one
// shows, once nothing else waits: whichever request comes next shows its
// own frame with that frame's picture (the one an opening at that frame
// shows), the frame rendered ahead only where it is that frame.
TEST_F(PlaybackThreadTest, TheFrameAfterAnOpeningShowsItsOwnPicture) {
  LMR::PlaybackThread& p = *playback;
  const std::string movie = AppTest::cameraClips().cameraMov;
  std::vector<std::pair<int64_t, std::vector<uint16_t>>> taken;
  inspectFrame = [&](GuiComponents::Image& frame) {
    taken.emplace_back(frame.getFrameNumber(), readTexture16(frame.getTexture()));
  };
  p.configureFps(LMR::PlaybackThread::kRateOff);
  // Opened at the frame; true once its picture is taken.
  const auto open = [&](int frame) {
    taken.clear();
    takeFrames();
    p.openClip(movie, frame);
    return waitForFrames(1) && settle();
  };
  std::vector<std::vector<uint16_t>> opened;
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(open(frame));
    ASSERT_EQ(taken.size(), 1u);
    opened.push_back(taken[0].second);
  }
  ASSERT_NE(opened[0], opened[1]);
  takeFrames();
  struct Case {
    const char* what;
    int openedAt;
    std::function<void()> request;
    std::vector<int64_t> shown;
  } cases[] = {
      {"a step forward", 0, [&] { p.stepForward(); }, {1}},
      {"a play to the out point",
       1,
       [&] {
         p.setOutPoint(3);
         p.play();
       },
       {2, 3}},
      {"a step backward", 2, [&] { p.stepBackward(); }, {1}},
      {"another frame", 0, [&] { p.renderFrame(3); }, {3}},
  };
  for (const Case& c : cases) {
    // The opening's frame is out; the worker goes on to the next one.
    ASSERT_TRUE(open(c.openedAt)) << c.what;
    taken.clear();
    takeFrames();
    c.request();
    ASSERT_TRUE(waitForFrames(c.shown.size())) << c.what;
    ASSERT_TRUE(settle()) << c.what;
    ASSERT_EQ(taken.size(), c.shown.size()) << c.what;
    for (size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].first, c.shown[i]) << c.what;
      EXPECT_TRUE(taken[i].second == opened[c.shown[i]]) << c.what << ", frame " << c.shown[i];
    }
  }
}

// Under "Auto" the camera header's project rate sets the pace; a DPX without
// camera header takes the DPX header's rate, and one without any rate 24
// frames per second. A header timecode is reported with the position.
TEST_F(PlaybackThreadTest, AutoRateComesFromTheHeaders) {
  struct Case {
    const char* what;
    float dpxRate;
    std::string chunk;
    std::string target;
    unsigned timecode;
  } cases[] = {
      {"camera header", 24.0f, AppTest::cameraHeader(1000000, 0x01020304), "target 1000", 0x01020304},
      {"DPX header", 500.0f, "", "target 500", 0},
      {"no rate", 0.0f, "", "target 24", 0},
  };
  LMR::PlaybackThread& p = *playback;
  int clip = 0;
  for (const Case& c : cases) {
    const std::string name = "auto" + std::to_string(clip++) + "_";
    for (int n = 1; n <= 3; ++n) {
      AppTest::DpxFixture fixture;
      fixture.frameRate = c.dpxRate;
      if (!c.chunk.empty()) fixture.chunks = {{"KOVA.RAWMETADATAV3", c.chunk}};
      AppTest::writeDpx(folder->file(name + "000" + std::to_string(n) + ".dpx"), fixture);
    }
    const int stoppedBefore = count("stopped");
    p.openClip(folder->file(name + "[0001-0003].dpx"), 0);
    p.configureFps(LMR::PlaybackThread::kRateAuto);
    p.play();
    ASSERT_TRUE(waitForCount("stopped", stoppedBefore + 1)) << c.what;
    const std::string range = "range 3 0 2 " + std::to_string(c.timecode);
    EXPECT_TRUE(waitFor([&](const Events& all) { return hasEvent(all, c.target) && hasEvent(all, range); }))
        << c.what;
    takeEvents();
  }
}

TEST_F(PlaybackThreadTest, WorkerIsNamedPlayback) {
  // The worker names itself when it starts; once it answered, it has.
  ASSERT_TRUE(settle());
  const std::vector<std::string> names = TestSupport::threadNamesOfProcess();
  EXPECT_NE(std::find(names.begin(), names.end(), "Playback"), names.end());
}

}  // namespace PlaybackThreadTests
