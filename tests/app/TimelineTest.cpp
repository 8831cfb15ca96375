#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayerToolbarFixture.h"
#include "app/playback/InFrameMarker.h"
#include "app/playback/Label.h"
#include "app/playback/OutFrameMarker.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Playhead.h"
#include "app/playback/Timeline.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/ContextMenu.h"
#include "gui/ContextMenuItem.h"
#include "gui/Font.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/TextField.h"
#include "gui/Tooltip.h"
#include "support/ExternalProgram.h"

namespace TimelineTests {

namespace {

using TimelineTest = PlayerToolbarFixture;

// A clip of 100 frames on a timeline 617 pixels wide with a play head of 17
// takes 6 pixels a frame: play head, brackets and the frame under the mouse
// follow from that.
TEST_F(TimelineTest, GeometryFollowsThePixelsPerFrame) {
  LMR::Timeline& t = timeline();
  t.resize(617, t.getHeight());
  ASSERT_EQ(t.getPlayhead()->getWidth(), 17);
  ASSERT_EQ(t.getHeight(), 60);
  const int left = t.getX(true);
  const int top = t.getY(true);
  struct Case {
    int current, in, out;
    int playhead, inX, outX, overlap;
  } cases[] = {
      {50, 10, 20, 300, 60, 8 - 2 + 126, 0},
      {0, 0, 99, 0, 0, 8 - 2 + 600, 0},
      {99, 30, 30, 594, 180, 8 - 2 + 186, 3},
  };
  for (const Case& c : cases) {
    t.setFrames(100, c.current, c.in, c.out);
    EXPECT_DOUBLE_EQ(t.pixelsPerFrame(), 6.0);
    EXPECT_EQ(t.getPlayhead()->getX(true) - left, c.playhead) << c.current;
    EXPECT_EQ(t.getPlayhead()->getY(true) - top, 1);
    EXPECT_EQ(t.getInMarker()->getX(true) - left, c.inX) << c.in;
    EXPECT_EQ(t.getOutMarker()->getX(true) - left, c.outX) << c.out;
    EXPECT_EQ(t.getInMarker()->getY(true) - top, 34);
    EXPECT_EQ(t.getInMarker()->getOverlapOffset(), c.overlap);
    EXPECT_EQ(t.getOutMarker()->getOverlapOffset(), c.overlap);
  }
  const int frames[][2] = {{308, 49}, {0, 0}, {-40, 0}, {616, 99}, {5000, 99}};
  for (const auto& f : frames) EXPECT_EQ(t.frameAt(left + f[0]), f[1]) << f[0];
  // The time label sits in the toolbar's margin, left of the timeline,
  // wide enough for a whole timecode.
  LMR::Label& label = *t.getTimeLabel();
  EXPECT_EQ(label.getX(true), left - label.getWidth() - 10);
  EXPECT_GE(label.getWidth(), 120);
  EXPECT_LE(label.getWidth(), 140);
  label.setValueText("23:59:59:23");
  EXPECT_EQ(label.getValueText(), "23:59:59:23");
}

TEST_F(TimelineTest, ShownOnlyForTwoFramesOrMore) {
  LMR::Timeline& t = timeline();
  std::vector<bool> announced;
  t.controlsVisibilityChanged.connect([&](bool visible) { announced.push_back(visible); });
  EXPECT_FALSE(t.isVisible());
  t.setFrames(2, 0, 0, 1);
  EXPECT_TRUE(t.isVisible());
  t.announceVisibility();
  t.setFrames(1, 0, 0, 0);
  EXPECT_FALSE(t.isVisible());
  t.announceVisibility();
  EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

// The label's text by unit, frame, camera timecode word and rate. Timecode
// counts at the integer base of a rate and at 25 frames a second for 0; a
// rate no timecode counts at shows the frame number. Without a word (a DPX
// frame without camera timecode) both timecodes read "00:00:00".
TEST_F(TimelineTest, TimeLabelShowsTheUnitsValue) {
  LMR::Timeline& t = timeline();
  t.setFrames(100, 0, 0, 99);
  const unsigned int word = 0x01020304;  // 01:02:03:04
  struct Case {
    LMR::Label::UnitType unit;
    int frame;
    unsigned int word;
    double rate;
    const char* text;
  } cases[] = {
      {LMR::Label::TimecodeRelative, 50, word, 24.0, "00:00:02:02"},
      {LMR::Label::TimecodeRelative, 50, word, 23.976, "00:00:02:02"},
      {LMR::Label::TimecodeRelative, 50, word, 0.0, "00:00:02:00"},
      {LMR::Label::TimecodeRelative, 90000, word, 25.0, "01:00:00:00"},
      {LMR::Label::TimecodeRelative, 50, word, 47.952, "51"},
      {LMR::Label::TimecodeRelative, 50, word, 4294967.295, "51"},
      {LMR::Label::TimecodeRelative, 50, word, NAN, "51"},
      {LMR::Label::TimecodeRelative, 50, 0, 24.0, "00:00:00"},
      {LMR::Label::TimecodeAbsolute, 50, word, 24.0, "01:02:03:04"},
      {LMR::Label::TimecodeAbsolute, 7, 0x23595923, 0.0, "23:59:59:23"},
      {LMR::Label::TimecodeAbsolute, 50, 0, 24.0, "00:00:00"},
      {LMR::Label::FramecountRelative, 50, word, 24.0, "51"},
      {LMR::Label::FramecountRelative, 0, 0, 0.0, "1"},
  };
  const char* captions[] = {"TCR", "TCA", "FCR"};
  for (const Case& c : cases) {
    timeLabel().setUnit(c.unit);
    t.updateTimeLabel(c.frame, c.word, c.rate);
    EXPECT_EQ(timeText(), c.text) << captions[c.unit] << " frame " << c.frame << " rate " << c.rate;
    EXPECT_EQ(timeLabel().getCaption()->getText(), captions[c.unit]);
  }
}

// A new unit shows at once, from the frame, word and rate of the last update.
TEST_F(TimelineTest, ChoosingAUnitRendersTheStoredPosition) {
  LMR::Timeline& t = timeline();
  t.setFrames(100, 0, 0, 99);
  t.updateTimeLabel(26, 0x01000102, 24.0);
  EXPECT_EQ(timeText(), "00:00:01:02");
  timeLabel().chooseUnit(LMR::Label::TimecodeAbsolute);
  EXPECT_EQ(timeText(), "01:00:01:02");
  timeLabel().chooseUnit(LMR::Label::FramecountRelative);
  EXPECT_EQ(timeText(), "27");
}

// A text that fits is shown whole without tooltip; a longer one is cut from
// the right with "..." until it fits, the whole text in the tooltip.
TEST_F(TimelineTest, LongValueTextsAreCutWithTheWholeTextInTheTooltip) {
  LMR::Label& label = timeLabel();
  Gui::TextField& field = *label.getValueField();
  const int room = field.getWidth() - 2 * field.getPadding();
  ASSERT_GT(room, 20);
  Gui::Font& font = *window->getDefaultFont();
  const std::string long_text = "a clip name far too long for the label";
  label.setValueText(long_text);
  const std::string shown = label.getValueText();
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_EQ(long_text.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
  EXPECT_LT(font.getTextWidth(shown), room);
  // One character more would not fit.
  EXPECT_GE(font.getTextWidth(long_text.substr(0, shown.size() - 2) + "..."), room);
  ASSERT_NE(field.getToolTip(), nullptr);
  EXPECT_EQ(field.getToolTip()->getText(), long_text);

  label.setValueText("12");
  EXPECT_EQ(label.getValueText(), "12");
  EXPECT_EQ(field.getToolTip(), nullptr);
}

// The grey values of a rectangle of the screenshot, row by row.
std::string greys(const std::string& png, int x, int y, int width, int height) {
  std::string grey;
  TestSupport::runProgram(
      {"convert", png, "-crop",
       std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y),
       "-colorspace", "Gray", "-depth", "8", "gray:-"},
      &grey);
  return grey;
}

// Columns of the rectangle with a pixel brighter than the track's blue.
int inkColumns(const std::string& grey, int width, int height) {
  int columns = 0;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (static_cast<unsigned char>(grey[static_cast<size_t>(y) * width + x]) > 200) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

// The clip's name stays on its track: a long one is cut with "...", the
// window beside the track is drawn as with a short one; characters the
// window's face lacks are drawn, not dropped.
TEST_F(TimelineTest, TheClipNameStaysOnItsTrackAndKeepsEveryCharacter) {
  openSequence(writeSequence(30, 24000), 30);
  LMR::Timeline& track = timeline();
  Gui::Label& name = *track.getClipNameLabel();
  const int left = track.getX(true);
  const int right = left + track.getWidth();
  const int top = name.getY(true);
  const int height = name.getHeight();
  const int windowWidth = window->getWidth();
  auto shot = [&](const std::string& clipName, const std::string& file) {
    toolbar->setClipName(clipName);
    return screenshot(file);
  };
  const std::string shortShot = shot("take.mov", "name-short");
  const std::string longName = "A_very_long_clip_name_" + std::string(189, 'x') + ".mov";
  const std::string longShot = shot(longName, "name-long");
  ASSERT_FALSE(longShot.empty());
  EXPECT_EQ(track.getClipName(), longName);
  const std::string shown = name.getText();
  ASSERT_GT(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(name.getTextWidth(shown), name.getWidth());
  EXPECT_TRUE(greys(longShot, 0, top, left, height) == greys(shortShot, 0, top, left, height));
  EXPECT_TRUE(greys(longShot, right, top, windowWidth - right, height) ==
              greys(shortShot, right, top, windowWidth - right, height));

  const std::string whole = "Szene_\xC3\xA4\xC3\xB6\xC3\xBC_\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E_\xE2\x9C\x93.mov";
  const std::string wholeShot = shot(whole, "name-cjk");
  EXPECT_EQ(name.getText(), whole);
  const std::string dropped = shot("Szene_\xC3\xA4\xC3\xB6\xC3\xBC__.mov", "name-dropped");
  const int wholeInk = inkColumns(greys(wholeShot, left, top, track.getWidth(), height), track.getWidth(), height);
  const int droppedInk = inkColumns(greys(dropped, left, top, track.getWidth(), height), track.getWidth(), height);
  // Three characters and a check mark, each wider than a few columns.
  EXPECT_GT(wholeInk, droppedInk + 20) << wholeInk << " " << droppedInk;
}

// A press on the label opens the menu of the three units; releasing the
// button over an entry sets the unit and renders the label in it.
TEST_F(TimelineTest, TheLabelsMenuChoosesTheUnit) {
  const std::string sequence = writeSequence(30, 24000);
  openSequence(sequence, 30);
  playback().renderFrame(26);
  ASSERT_TRUE(pumpUntil([&] { return counter() == "27/30"; }));
  EXPECT_EQ(timeText(), "00:00:01:02");
  LMR::Label& label = timeLabel();
  moveMouse(label.getX(true) + 60, label.getY(true) + 10);
  ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousedown", "1"}), 0);
  Gui::ContextMenu* menu = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (Gui::Object* child : window->getChildren())
      if (auto* found = dynamic_cast<Gui::ContextMenu*>(child); found && found->isOpen()) menu = found;
    return menu != nullptr;
  }));
  ASSERT_EQ(menu->getItems().size(), 3u);
  std::vector<std::string> entries;
  for (const auto& item : menu->getItems()) entries.push_back(item->getLabel()->getText());
  EXPECT_EQ(entries, (std::vector<std::string>{"Timecode (relative)", "Timecount (absolute)", "Framecount (relative)"}));
  Gui::ContextMenuItem& absolute = *menu->getItems()[1];
  moveMouse(absolute.getX(true) + 20, absolute.getY(true) + absolute.getHeight() / 2);
  ASSERT_EQ(TestSupport::runProgram({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return label.getUnit() == LMR::Label::TimecodeAbsolute; }));
  EXPECT_EQ(label.getCaption()->getText(), "TCA");
  EXPECT_EQ(timeText(), "01:00:01:02");
}

// The mouse on the timeline with a real playback: a press in the upper part
// stops playback, its release shows the frame under the mouse; a drag
// beyond an end clamps; a bracket dragged past the other keeps the range in
// order for the playback thread.
TEST_F(TimelineTest, ScrubbingAndBracketDragsDriveThePlayback) {
  const std::string sequence = writeSequence(20, 24000);
  openSequence(sequence, 20);
  LMR::Timeline& t = timeline();
  t.resize(20 * 30 + 17, t.getHeight());  // 30 pixels a frame
  const int left = t.getX(true);
  const int top = t.getY(true);
  // Just right of where frame f starts: the mapping spreads the frames
  // over the whole width.
  auto xOf = [&](int f) { return left + f * t.getWidth() / 20 + 2; };
  auto send = [&](void (Gui::Window::*handler)(Gui::MouseEvent&), int x, int y) {
    Gui::MouseEvent event(x, y, Gui::kButtonLeft, 0);
    (window.get()->*handler)(event);
  };
  playback().configureLoopMode(1);
  playback().play();
  ASSERT_TRUE(pumpUntil([&] { return playback().isPlaying(); }));
  send(&Gui::Window::mousePressEvent, xOf(10), top + 10);
  EXPECT_EQ(t.getDragMode(), LMR::Timeline::kDragScrub);
  ASSERT_TRUE(pumpUntil([&] { return !playback().isPlaying(); }));
  send(&Gui::Window::mouseReleaseEvent, xOf(10), top + 10);
  EXPECT_EQ(t.getDragMode(), LMR::Timeline::kDragNone);
  ASSERT_TRUE(settle());
  EXPECT_EQ(counter(), "11/20");

  // Scrubbing beyond either end.
  send(&Gui::Window::mousePressEvent, left + 100, top + 5);
  send(&Gui::Window::mouseMoveEvent, left - 300, top + 5);
  ASSERT_TRUE(settle());
  EXPECT_EQ(counter(), "1/20");
  send(&Gui::Window::mouseReleaseEvent, left + 5000, top + 5);
  ASSERT_TRUE(settle());
  EXPECT_EQ(counter(), "20/20");

  // The out bracket (after frame 19) dragged to frame 10; then the in
  // bracket from frame 0 to 5 and on past the out bracket: from there it
  // is the out bracket, let go at frame 15.
  const int lower = top + 50;
  send(&Gui::Window::mousePressEvent, left + 20 * 30, lower);
  EXPECT_EQ(t.getDragMode(), LMR::Timeline::kDragOutMarker);
  send(&Gui::Window::mouseReleaseEvent, xOf(10), lower);
  EXPECT_EQ(t.getOutPoint(), 10);
  send(&Gui::Window::mousePressEvent, left + 3, lower);
  EXPECT_EQ(t.getDragMode(), LMR::Timeline::kDragInMarker);
  send(&Gui::Window::mouseMoveEvent, xOf(5), lower);
  EXPECT_EQ(t.getInPoint(), 5);
  send(&Gui::Window::mouseMoveEvent, left + 5000, lower);
  EXPECT_EQ(t.getDragMode(), LMR::Timeline::kDragOutMarker);
  EXPECT_EQ(t.getInPoint(), 10);
  EXPECT_EQ(t.getOutPoint(), 19);
  send(&Gui::Window::mouseReleaseEvent, xOf(15), lower);
  EXPECT_EQ(t.getInPoint(), 10);
  EXPECT_EQ(t.getOutPoint(), 15);
  // A press in the lower third away from both brackets does nothing.
  send(&Gui::Window::mousePressEvent, xOf(3), lower);
  EXPECT_EQ(t.getDragMode(), LMR::Timeline::kDragNone);
  send(&Gui::Window::mouseReleaseEvent, xOf(3), lower);

  // A frame request clears what is queued: the points must be handled first.
  ASSERT_TRUE(settle());
  struct Jump {
    void (LMR::PlaybackThread::*go)();
    const char* shown;
  } jumps[] = {{&LMR::PlaybackThread::goToInPoint, "11/20"}, {&LMR::PlaybackThread::goToOutPoint, "16/20"}};
  for (const Jump& jump : jumps) {
    (playback().*jump.go)();
    ASSERT_TRUE(settle());
    EXPECT_EQ(counter(), jump.shown);
  }
}

}  // namespace

}  // namespace TimelineTests
