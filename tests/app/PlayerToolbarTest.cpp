#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PlayerToolbarFixture.h"
#include "app/playback/Label.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Playhead.h"
#include "app/playback/Timeline.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Dropdown.h"
#include "gui/Label.h"
#include "gui/RedrawRequest.h"
#include "gui/Tooltip.h"
#include "guicomponents/image/Image.h"

namespace PlayerToolbarTests {

namespace {

using Toolbar = LMR::PlayerToolbar;

class PlayerToolbarTest : public PlayerToolbarFixture {
 protected:
  bool isChecked(Toolbar::TransportButton button) { return toolbar->getTransportButton(button)->isChecked(); }
  // Play reverse, stop and play, checked or not, as "-S-".
  std::string checkedButtons() {
    std::string marks;
    marks += isChecked(Toolbar::kPlayReverse) ? 'R' : '-';
    marks += isChecked(Toolbar::kStop) ? 'S' : '-';
    marks += isChecked(Toolbar::kPlay) ? 'P' : '-';
    return marks;
  }
  bool stopped() {
    return pumpUntil([&] { return !playback().isPlaying(); }) && settle();
  }
};

// Before a clip: buttons disabled, stop checked, looping off, "Auto"
// chosen, both labels empty, step 1, everything hidden but the rate label.
TEST_F(PlayerToolbarTest, StartsDisabledWithStopCheckedAndAutoRate) {
  for (int b = 0; b < Toolbar::kTransportButtonCount; ++b) {
    EXPECT_FALSE(toolbar->getTransportButton(static_cast<Toolbar::TransportButton>(b))->isEnabled()) << b;
  }
  EXPECT_EQ(checkedButtons(), "-S-");
  EXPECT_EQ(toolbar->getLoopMode(), 0);
  EXPECT_EQ(toolbar->getFrameRateDropdown()->getText(), "Auto");
  EXPECT_EQ(counter(), "");
  EXPECT_EQ(rateText(), "");
  EXPECT_EQ(toolbar->getPlayStep(), 1);
  EXPECT_EQ(toolbar->getHeight(), 28 + 60 + 5);
  toolbar->setControlsVisible(false);
  EXPECT_FALSE(timeline().isVisible());
  EXPECT_FALSE(toolbar->getLoopButton()->isVisible());
  EXPECT_TRUE(toolbar->getFrameRateLabel()->isVisible());
  toolbar->setControlsEnabled(true);
  EXPECT_TRUE(toolbar->getTransportButton(Toolbar::kPlay)->isEnabled());
}

// Transport buttons sit centred, two pixels apart; the timeline keeps 150
// pixels on either side.
TEST_F(PlayerToolbarTest, LayoutCentresTheButtonsAndIndentsTheTimeline) {
  int total = 0;
  for (int b = 0; b < Toolbar::kTransportButtonCount; ++b)
    total += toolbar->getTransportButton(static_cast<Toolbar::TransportButton>(b))->getWidth();
  EXPECT_EQ(total, 7 * 40);
  int x = (kToolbarWidth - total) / 2;
  for (int b = 0; b < Toolbar::kTransportButtonCount; ++b) {
    Gui::Button& button = *toolbar->getTransportButton(static_cast<Toolbar::TransportButton>(b));
    EXPECT_EQ(button.getX(false), x) << b;
    EXPECT_EQ(button.getY(false), 3) << b;
    x += button.getWidth() + 2;
  }
  EXPECT_EQ(timeline().getX(false), 150);
  EXPECT_EQ(timeline().getWidth(), kToolbarWidth - 300);
  EXPECT_EQ(toolbar->getLoopButton()->getX(false), kToolbarWidth - 40 - 164);
  EXPECT_EQ(toolbar->getFrameRateDropdown()->getX(false), kToolbarWidth - 70 - 16);
  EXPECT_EQ(toolbar->getFrameRateDropdown()->getWidth(), 70);
}

// Reports raised on the render thread are shown only on the GUI thread and
// in the order they were raised: the stop's (0, 0) empties the rate label
// after the measured rate.
TEST_F(PlayerToolbarTest, ReportsFromTheRenderThreadShowInOrderOnTheGuiThread) {
  std::thread worker([&] {
    playback().framePositionChanged(10, 3, 0, 9, 0);
    playback().frameRateChanged(29.01, 24.0);
    playback().frameRateChanged(0.0, 0.0);
    playback().framePositionChanged(1, 0, 0, 0, 0);
  });
  worker.join();
  EXPECT_EQ(counter(), "");
  application->processMessages();
  EXPECT_EQ(counter(), "1/1");
  EXPECT_EQ(rateText(), "");
  EXPECT_EQ(toolbar->getFrameRate(), 0.0);
  EXPECT_FALSE(timeline().isVisible());
  EXPECT_EQ(timeline().getFrameCount(), 1);

  // Reports still queued when a toolbar goes are dropped.
  auto leaving = std::make_unique<LMR::PlayerToolbar>(window.get(), window->getPlaybackThread());
  std::thread late([&] { playback().framePositionChanged(10, 4, 0, 9, 0); });
  late.join();
  leaving.reset();
  application->processMessages();
}

// While a clip plays, the measured rate is drawn with the next frame: a new
// text asks for no window draw of its own (each would draw the viewer
// again). The stop's empty rate comes with no frame after it, so it asks.
TEST_F(PlayerToolbarTest, AMeasuredRateWaitsForTheNextFrameAndItsEndAsksForOne) {
  const auto report = [&](double measured, double rate) {
    application->processMessages();
    Gui::RedrawRequest::take();
    std::thread worker([&] { playback().frameRateChanged(measured, rate); });
    worker.join();
    application->processMessages();
    return Gui::RedrawRequest::take();
  };
  EXPECT_FALSE(report(29.01, 24.0));
  EXPECT_EQ(rateText(), "30 / ");
  EXPECT_FALSE(report(17.5, 24.0));
  EXPECT_EQ(rateText(), "18 / ");
  EXPECT_TRUE(report(0.0, 0.0));
  EXPECT_EQ(rateText(), "");
}

// The measured rate rounds up, printed with " / " before the rate choice;
// (0, 0) empties it.
TEST_F(PlayerToolbarTest, RateLabelShowsTheMeasuredRateRoundedUp) {
  struct Case {
    double measured, rate;
    const char* text;
  } cases[] = {{29.01, 24.0, "30 / "}, {23.2, 24.0, "24 / "}, {25.0, 25.0, "25 / "}, {0.0, 0.0, ""}, {1e12, 0.0, "1000000000000 / "}};
  for (const Case& c : cases) {
    toolbar->showFrameRate(c.measured, c.rate);
    EXPECT_EQ(rateText(), c.text) << c.measured;
    EXPECT_EQ(toolbar->getFrameRate(), c.rate);
  }
}

// A clip of one frame hides the controls at every report; two frames and
// more show them. Hidden, the toolbar takes no key.
TEST_F(PlayerToolbarTest, ASingleFrameHidesTheControlsAndTheKeys) {
  writeSequence(1, 24000);
  playback().openClip(folder->file("tc_0001.dpx"), 0);
  ASSERT_TRUE(pumpUntil([&] { return counter() == "1/1"; }));
  toolbar->setControlsEnabled(true);
  for (Gui::Object* hidden : std::vector<Gui::Object*>{&timeline(), toolbar->getFrameCounterLabel(),
                                                      toolbar->getLoopButton(), toolbar->getFrameRateDropdown(),
                                                      toolbar->getTransportButton(Toolbar::kPlay)}) {
    EXPECT_FALSE(hidden->isVisible()) << hidden->getName();
  }
  // Tab, the window's own key, arrives after the space.
  keys({"space", "Tab"});
  ASSERT_TRUE(pumpUntil([&] { return window->getFullScreenMode() != 0; }));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(playback().isPlaying());
  EXPECT_EQ(checkedButtons(), "-S-");

  toolbar->setTimelineShown(true);
  EXPECT_FALSE(timeline().isVisible());
}

// Real keys through the X server drive the playback of a 30-frame DPX
// sequence; the frame counter, the play head and the time label follow.
TEST_F(PlayerToolbarTest, KeysDrivePlaybackAndTheDisplaysFollow) {
  openSequence(writeSequence(30, 24000), 30);
  toolbar->setControlsEnabled(true);
  moveMouse(kToolbarX + 300, 300);
  const double p = timeline().pixelsPerFrame();
  struct Step {
    std::vector<std::string> keys;
    const char* counter;
    const char* tcr;  // stopped: counted at the clip's 24 frames a second
  } steps[] = {
      {{"Right"}, "2/30", "00:00:00:01"},
      {{"Right", "Right"}, "4/30", "00:00:00:03"},
      {{"Left"}, "3/30", "00:00:00:02"},
      {{"Down"}, "30/30", "00:00:01:05"},
      {{"Up"}, "1/30", "00:00:00:00"},
  };
  for (const Step& step : steps) {
    keys(step.keys);
    ASSERT_TRUE(pumpUntil([&] { return counter() == step.counter; })) << step.counter << ": " << counter();
    ASSERT_TRUE(settle());
    EXPECT_EQ(counter(), step.counter);
    EXPECT_EQ(timeText(), step.tcr) << step.counter;
    const int frame = timeline().getCurrentFrame();
    EXPECT_EQ(timeline().getPlayhead()->getX(true) - timeline().getX(true), static_cast<int>(p * frame));
  }

  // 'l' plays forward to the end of the clip at its own 24 frames a second,
  // measuring the rate; reaching the out point clears the rate.
  keys({"l"});
  ASSERT_TRUE(pumpUntil([&] { return !rateText().empty(); })) << "no measured rate while playing";
  EXPECT_EQ(checkedButtons(), "--P");
  EXPECT_EQ(toolbar->getFrameRate(), 24.0);
  ASSERT_TRUE(pumpUntil([&] { return counter() == "30/30" && !playback().isPlaying(); }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(rateText(), "");
  EXPECT_EQ(toolbar->getFrameRate(), 0.0);
  EXPECT_EQ(checkedButtons(), "-S-");
  timeLabel().chooseUnit(LMR::Label::TimecodeAbsolute);
  EXPECT_EQ(timeText(), "01:00:01:05");

  // 'j' plays backwards, 'k' stops; space starts forward and stops again.
  keys({"j"});
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  EXPECT_EQ(toolbar->getPlayStep(), -1);
  ASSERT_TRUE(pumpUntil([&] { return timeline().getCurrentFrame() < 28; }));
  EXPECT_EQ(checkedButtons(), "R--");
  keys({"k"});
  ASSERT_TRUE(stopped());
  EXPECT_EQ(checkedButtons(), "-S-");
  EXPECT_EQ(toolbar->getPlayStep(), 1);
  const int stoppedAt = timeline().getCurrentFrame();
  EXPECT_EQ(counter(), std::to_string(stoppedAt + 1) + "/30");
  keys({"Up", "space"});
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  keys({"space"});
  ASSERT_TRUE(stopped());
  EXPECT_EQ(checkedButtons(), "-S-");
  EXPECT_LT(timeline().getCurrentFrame(), 29) << "space did not stop";
}

// 'i' and 'o' put the range on the current frame, 'I' and 'O' on the ends;
// playing stops at the out point, going to the points shows them; an in
// point set after the out point puts the range in order.
TEST_F(PlayerToolbarTest, InAndOutKeysSetTheRangeThePlaybackKeepsTo) {
  openSequence(writeSequence(30, 24000), 30);
  moveMouse(kToolbarX + 300, 300);
  // A frame request clears what is queued: points set before are handled
  // first.
  auto at = [&](int frame) {
    ASSERT_TRUE(settle());
    playback().renderFrame(frame);
    ASSERT_TRUE(pumpUntil([&] { return timeline().getCurrentFrame() == frame; }));
    ASSERT_TRUE(settle());
  };
  // Called through std::invoke: g++ 12 with -fsanitize=vptr miscompiles
  // (toolbar->*go)() on a member reached through the lambda's captured this,
  // reading the object from a wrong address.
  auto shown = [&](void (Toolbar::*go)()) {
    std::invoke(go, toolbar);
    EXPECT_TRUE(settle());
    return counter();
  };
  at(10);
  keys({"i"});
  ASSERT_TRUE(pumpUntil([&] { return timeline().getInPoint() == 10; }));
  at(20);
  keys({"o"});
  ASSERT_TRUE(pumpUntil([&] { return timeline().getOutPoint() == 20; }));
  EXPECT_EQ(shown(&Toolbar::goToInPointSlot), "11/30");
  EXPECT_EQ(shown(&Toolbar::goToOutPointSlot), "21/30");

  at(12);
  keys({"l"});
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  ASSERT_TRUE(stopped());
  // The out point's position comes with its picture, which a busy machine
  // may draw after the playback has stopped.
  EXPECT_TRUE(pumpUntil([&] { return counter() == "21/30"; })) << counter();
  EXPECT_EQ(rateText(), "");

  // A step forward stays on the out point. Tab, the window's own key,
  // shows that the step has been asked for.
  const int mode = window->getFullScreenMode();
  keys({"Right", "Tab"});
  ASSERT_TRUE(pumpUntil([&] { return window->getFullScreenMode() != mode; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(counter(), "21/30");

  // In after out: the range becomes 20 to 25.
  at(25);
  keys({"i"});
  ASSERT_TRUE(pumpUntil([&] { return timeline().getOutPoint() == 25; }));
  EXPECT_EQ(timeline().getInPoint(), 20);
  EXPECT_EQ(shown(&Toolbar::goToInPointSlot), "21/30");
  EXPECT_EQ(shown(&Toolbar::goToOutPointSlot), "26/30");

  keys({"I", "O"});
  ASSERT_TRUE(pumpUntil([&] { return timeline().getInPoint() == 0 && timeline().getOutPoint() == 29; }));
  EXPECT_EQ(timeline().getCurrentFrame(), 25) << "I and O do not move the play head";
  EXPECT_EQ(shown(&Toolbar::goToInPointSlot), "1/30");
  EXPECT_EQ(shown(&Toolbar::goToOutPointSlot), "30/30");
}

// Play while playing doubles the step up to 16; reverse walks back down
// and below 1 to -1; the left arrow stops and steps back with step 1; the
// right arrow stops and steps forward keeping the step.
TEST_F(PlayerToolbarTest, ShuttleStepsAndArrowsWhilePlaying) {
  openSequence(writeSequence(30, 24000), 30);
  toolbar->setControlsEnabled(true);
  moveMouse(kToolbarX + 300, 300);
  toolbar->toggleLoopMode();
  toolbar->playForwardSlot();
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  std::vector<int> steps;
  for (int i = 0; i < 5; ++i) {
    toolbar->playForwardSlot();
    steps.push_back(toolbar->getPlayStep());
  }
  EXPECT_EQ(steps, (std::vector<int>{2, 4, 8, 16, 16}));
  EXPECT_EQ(checkedButtons(), "--P");
  steps.clear();
  for (int i = 0; i < 6; ++i) {
    toolbar->playReverseSlot();
    steps.push_back(toolbar->getPlayStep());
  }
  EXPECT_EQ(steps, (std::vector<int>{8, 4, 2, 1, -1, -2}));
  EXPECT_EQ(checkedButtons(), "R--");
  toolbar->playForwardSlot();
  toolbar->playForwardSlot();
  toolbar->playForwardSlot();
  toolbar->playForwardSlot();
  ASSERT_EQ(toolbar->getPlayStep(), 4);

  keys({"Left"});
  ASSERT_TRUE(stopped());
  EXPECT_EQ(toolbar->getPlayStep(), 1);

  toolbar->playForwardSlot();
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  toolbar->playForwardSlot();
  ASSERT_EQ(toolbar->getPlayStep(), 2);
  keys({"Right"});
  ASSERT_TRUE(stopped());
  EXPECT_EQ(toolbar->getPlayStep(), 2);
  EXPECT_EQ(checkedButtons(), "-S-");
}

// The arrows act only with the mouse over or right of the toolbar; the
// letters act wherever it is.
TEST_F(PlayerToolbarTest, ArrowsNeedTheMouseOverOrRightOfTheToolbar) {
  openSequence(writeSequence(10, 24000), 10);
  playback().renderFrame(3);
  ASSERT_TRUE(pumpUntil([&] { return counter() == "4/10"; }));
  moveMouse(toolbar->getX(true) - 100, 300);
  // 'i' has no condition on the mouse: once it arrived, so did the arrows.
  keys({"Right", "Down", "i"});
  ASSERT_TRUE(pumpUntil([&] { return timeline().getInPoint() == 3; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(counter(), "4/10");
  moveMouse(toolbar->getX(true) + 100, 300);
  keys({"Down"});
  ASSERT_TRUE(pumpUntil([&] { return counter() == "10/10"; }));
}

// The loop button names the mode in force; looping plays on past the out
// point.
TEST_F(PlayerToolbarTest, LoopButtonTogglesTheMode) {
  openSequence(writeSequence(6, 24000), 6);
  Gui::Button& loop = *toolbar->getLoopButton();
  ASSERT_NE(loop.getToolTip(), nullptr);
  EXPECT_EQ(loop.getToolTip()->getText(), "Play clip once");
  click(loop.getX(true) + 10, loop.getY(true) + 10);
  ASSERT_TRUE(pumpUntil([&] { return toolbar->getLoopMode() == 1; }));
  EXPECT_EQ(loop.getToolTip()->getText(), "Loop over clip");
  toolbar->playForwardSlot();
  // Past the last frame the playback wraps to the first.
  ASSERT_TRUE(pumpUntil([&] { return timeline().getCurrentFrame() == 5; }));
  ASSERT_TRUE(pumpUntil([&] { return timeline().getCurrentFrame() == 0; }));
  EXPECT_TRUE(playback().isPlaying());
  toolbar->stopSlot();
  ASSERT_TRUE(stopped());
  click(loop.getX(true) + 12, loop.getY(true) + 10);
  ASSERT_TRUE(pumpUntil([&] { return toolbar->getLoopMode() == 0; }));
  EXPECT_EQ(loop.getToolTip()->getText(), "Play clip once");
}

// While a clip plays, every frame the window draws shows the readouts of
// the picture in it: the counter, the time label and the play head name the
// viewer's frame, through the loop from the last frame back to the first.
TEST_F(PlayerToolbarTest, EveryPictureDrawnWhilePlayingCarriesItsOwnReadouts) {
  constexpr int kFrames = 12;
  openSequence(writeSequence(kFrames, 24000), kFrames);
  toolbar->toggleLoopMode();
  const LMR::Viewer& viewer = *window->getViewer();
  const double p = timeline().pixelsPerFrame();
  toolbar->playForwardSlot();
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  int loops = 0;
  int drawnFrame = viewer.getImage()->getFrameNumber();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (loops < 3 && std::chrono::steady_clock::now() < deadline) {
    const auto passStart = std::chrono::steady_clock::now();
    const bool drew = application->runPass();
    application->waitForWork(passStart);
    if (!drew) continue;
    const int frame = static_cast<int>(viewer.getImage()->getFrameNumber());
    if (frame < drawnFrame) ++loops;
    drawnFrame = frame;
    ASSERT_EQ(counter(), std::to_string(frame + 1) + "/" + std::to_string(kFrames)) << "picture " << frame;
    ASSERT_EQ(timeText(), LMR::Timeline::relativeTimecodeText(frame, 24.0)) << "picture " << frame;
    ASSERT_EQ(timeline().getCurrentFrame(), frame);
    ASSERT_EQ(timeline().getPlayhead()->getX(true) - timeline().getX(true), static_cast<int>(p * frame))
        << "picture " << frame;
  }
  EXPECT_EQ(loops, 3) << "the playback did not loop in time";
  toolbar->stopSlot();
  ASSERT_TRUE(stopped());
}

// The rate choice paces the playback: "10" reports the target 10 while
// playing.
TEST_F(PlayerToolbarTest, RateChoiceReachesThePlayback) {
  openSequence(writeSequence(6, 24000), 6);
  toolbar->toggleLoopMode();
  struct Choice {
    int index;
    double target;
  } choices[] = {{2, 10.0}, {6, 24.0}};
  for (const Choice& c : choices) {
    toolbar->getFrameRateDropdown()->setCurrentIndex(c.index, false);
    toolbar->playForwardSlot();
    ASSERT_TRUE(pumpUntil([&] { return toolbar->getFrameRate() == c.target; })) << c.index;
    toolbar->stopSlot();
    ASSERT_TRUE(stopped());
    EXPECT_EQ(toolbar->getFrameRate(), 0.0);
  }
}

// The toolbar as drawn, over a clip of 30 frames: buttons, counter, loop
// button, rate choice, the timeline with its range and the time label.
TEST_F(PlayerToolbarTest, Screenshot) {
  openSequence(writeSequence(30, 24000), 30);
  toolbar->setControlsEnabled(true);
  toolbar->setClipName("tc_[0001-0030].dpx");
  playback().setInPoint(5);
  playback().setOutPoint(24);
  // A frame request clears what is queued: the points go first.
  ASSERT_TRUE(settle());
  playback().renderFrame(12);
  ASSERT_TRUE(pumpUntil([&] { return counter() == "13/30"; }));
  EXPECT_EQ(timeline().getInPoint(), 5);
  EXPECT_EQ(timeline().getOutPoint(), 24);
  const std::string path = screenshot("player-toolbar");
  ASSERT_FALSE(path.empty());
}

}  // namespace

}  // namespace PlayerToolbarTests
