#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PlayerToolbarFixture.h"
#include "app/browser/FileSystem.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/playback/Timeline.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/RedrawRequest.h"
#include "platform/gui/GlContext.h"
#include "support/ExternalProgram.h"

namespace StillPartsWindowTests {

namespace {

// The program's window, except that it can be told to draw every frame
// whole, as it did before it kept its still parts.
class WindowDrawnWholeOnRequest : public LMR::MainWindow {
 public:
  using LMR::MainWindow::MainWindow;
  bool isLivePart(const Gui::Object* child) const override { return !drawWhole && LMR::MainWindow::isLivePart(child); }
  bool drawWhole = false;
};

// Counts the times it is drawn.
class DrawCounter : public Gui::Object {
 public:
  explicit DrawCounter(Gui::Object* parent) : Gui::Object(parent, -1) {}
  void drawEvent() override { ++draws; }
  int draws = 0;
};

// The window in its own layout with a sequence open; frames drawn from the
// kept picture of the still parts against frames drawn whole.
class StillPartsWindowTest : public PlayerToolbarFixture {
 protected:
  std::unique_ptr<LMR::MainWindow> makeWindow() override {
    return std::make_unique<WindowDrawnWholeOnRequest>(application.get());
  }

  void SetUp() override {
    PlayerToolbarFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->setSize(kWindowWidth, kWindowHeight);
    openSequence(writeSequence(4, 24000), 4);
    // The notices of the opening fade with time, which would tell apart
    // two frames drawn one after the other.
    window->getViewerMessages()->hide();
  }

  WindowDrawnWholeOnRequest& switchable() { return static_cast<WindowDrawnWholeOnRequest&>(*window); }

  // A pass of the program's loop that draws a frame, as a new frame of the
  // viewer makes it draw.
  void drawLive() {
    Gui::RedrawRequest::requestLive();
    application->runPass();
  }

  // Frames drawn as the viewer's make them, until the condition holds; false
  // after a safety limit.
  bool drawLiveUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      drawLive();
    }
    return true;
  }

  // The frame on screen once the still parts have settled (work of the
  // window's threads, such as a folder scan, may still change them); it
  // must show them from their kept picture.
  std::string keptFrame(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      drawLive();
    } while (!window->showedKeptStillParts() && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(window->showedKeptStillParts()) << name;
    // The frame after that draws and shows only the parts drawn afresh,
    // where the window can show a part of its back buffer. A frame may still
    // show everything anew, when a still part changed while it was drawn
    // or an overlay came up (work of other threads, on a loaded machine),
    // but one of the next must show only its changes.
    if (!Platform::canCopyGlBackRegions(window->getNativeWindow())) {
      drawLive();
      return importWindow(name + "-kept");
    }
    bool onlyChanges = false;
    while (!onlyChanges && std::chrono::steady_clock::now() < deadline) {
      drawLive();
      onlyChanges = window->showedKeptStillParts() && !window->getChangedRegions().empty();
    }
    EXPECT_TRUE(onlyChanges) << name;
    return importWindow(name + "-kept");
  }

  // The next frame drawn whole, straight onto the window.
  std::string wholeFrame(const std::string& name) {
    switchable().drawWhole = true;
    drawLive();
    switchable().drawWhole = false;
    EXPECT_FALSE(window->showedKeptStillParts()) << name;
    return importWindow(name + "-whole");
  }
};

// 8-bit RGB of the rectangle of the picture; the whole picture without one.
std::string pixels(const std::string& png, int x = 0, int y = 0, int width = 0, int height = 0) {
  std::vector<std::string> command = {"convert", png};
  if (width > 0) {
    command.insert(command.end(), {"-crop", std::to_string(width) + "x" + std::to_string(height) + "+" +
                                                std::to_string(x) + "+" + std::to_string(y)});
  }
  command.insert(command.end(), {"-depth", "8", "rgb:-"});
  std::string rgb;
  TestSupport::runProgram(command, &rgb);
  return rgb;
}

}  // namespace

// Whatever lies over or beside the viewer, the frame made from the kept
// picture equals the frame drawn whole, pixel for pixel.
TEST_F(StillPartsWindowTest, KeptFrameEqualsTheWholeDraw) {
  struct State {
    const char* name;
    std::function<void()> enter;
  };
  const State states[] = {
      {"paused-clip", [] {}},
      {"mouse-over-viewer-toolbar",
       [&] {
         LMR::ViewerToolbar& bar = *window->getViewerToolbar();
         moveMouse(bar.getX(true) + 20, bar.getY(true) + bar.getHeight() / 2);
       }},
      {"look-editor", [&] { window->toggleLookEditor(); }},
      {"message-box", [&] { window->showErrorMessage("A message over the window"); }},
      {"full-screen-1", [&] { window->toggleFullScreen(); }},
      {"1920-wide",
       [&] {
         window->toggleFullScreen();
         window->toggleFullScreen();
         window->resize(1920, 1000);
         ASSERT_TRUE(pumpUntil([&] { return window->getWidth() == 1920; }));
       }},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    state.enter();
    const std::string kept = pixels(keptFrame(state.name));
    const std::string whole = pixels(wholeFrame(state.name));
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(kept == whole);
  }
}

// While the sequence plays, a change of a still part shows at once: text set
// from another thread (a redraw request), a part moved by posted work (a
// message without a request) and the pointer moving in (input).
TEST_F(StillPartsWindowTest, StillPartChangesShowWhilePlaying) {
  LMR::FileSystem& browser = *window->getFileSystem();
  auto label = std::make_unique<Gui::Label>(&browser);
  label->setPosition(20, 60, false);
  label->resize(160, 24);
  label->setText("before");
  const int x = browser.getX(true);
  const int y = browser.getY(true);
  const int width = browser.getWidth();
  const int height = browser.getHeight();
  playback().configureLoopMode(1);
  playback().configureFps(LMR::PlaybackThread::kRateOff);
  playback().play();
  ASSERT_TRUE(pumpUntil([&] { return counter() == "3/4"; })) << counter();
  struct Change {
    const char* name;
    std::function<void()> make;
    bool changesThePicture;
  };
  const Change changes[] = {
      {"text-from-a-thread", [&] { std::thread([&] { label->setText("after"); }).join(); }, true},
      {"moved-by-posted-work", [&] { window->postToGuiThread([&] { label->setPosition(40, 90, false); }); }, true},
      {"pointer-moved-in", [&] { moveMouse(x + width / 2, y + height / 2); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Settled first: the whole frame of the change before leaves the
    // picture to be drawn anew.
    const std::string before = pixels(keptFrame(std::string(change.name) + "-before"), x, y, width, height);
    change.make();
    const std::string after = pixels(keptFrame(change.name), x, y, width, height);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after == pixels(wholeFrame(change.name), x, y, width, height));
    if (change.changesThePicture) {
      EXPECT_FALSE(after == before);
    }
  }
  playback().stop();
  label.reset();
}

// Over the kept picture, the window draws afresh only the player toolbar's
// readouts and play head: each frame shows them as the whole draw does, and
// what playback reports changes among the kept parts (the range, the
// buttons, a hover) shows at once.
TEST_F(StillPartsWindowTest, ToolbarReadoutsOverItsKeptPictureFollowEveryChange) {
  LMR::PlayerToolbar& bar = *window->getPlayerToolbar();
  const int x = bar.getX(true);
  const int y = bar.getY(true);
  const int width = bar.getWidth();
  const int height = bar.getHeight();
  const Gui::Button& stop = *bar.getTransportButton(LMR::PlayerToolbar::kStop);
  const Gui::Button& play = *bar.getTransportButton(LMR::PlayerToolbar::kPlay);
  struct Change {
    const char* name;
    std::function<void()> make;
    std::function<bool()> done;
  };
  const Change changes[] = {
      {"second-frame", [&] { playback().renderFrame(1); }, [&] { return counter() == "2/4"; }},
      {"last-frame", [&] { playback().renderFrame(3); }, [&] { return counter() == "4/4"; }},
      {"in-point",
       [&] {
         playback().setInPoint(2);
         playback().renderFrame(2);
       },
       [&] { return timeline().getInPoint() == 2 && counter() == "3/4"; }},
      {"played-and-stopped",
       // Played to the end of the range, where it stops by itself: the two
       // frames may end it before any frame shows the play button pressed.
       [&] {
         playback().configureFps(LMR::PlaybackThread::kRateOff);
         playback().play();
       },
       [&] { return counter() == "4/4" && stop.isChecked() && !play.isChecked(); }},
      {"pointer-over-play",
       [&] { moveMouse(play.getX(true) + play.getWidth() / 2, play.getY(true) + play.getHeight() / 2); },
       [] { return true; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const std::string before = pixels(keptFrame(std::string(change.name) + "-before"), x, y, width, height);
    change.make();
    ASSERT_TRUE(drawLiveUntil(change.done));
    const std::string after = pixels(keptFrame(change.name), x, y, width, height);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after == pixels(wholeFrame(change.name), x, y, width, height));
    EXPECT_FALSE(after == before);
  }
  // Frames of the viewer alone leave the rest of the toolbar as drawn.
  auto drawnThing = std::make_unique<DrawCounter>(&bar);
  drawnThing->setPosition(4, 4, false);
  drawnThing->resize(8, 8);
  Gui::RedrawRequest::markStillChanged();
  keptFrame("counted");
  const int draws = drawnThing->draws;
  EXPECT_GT(draws, 0);
  drawLive();
  drawLive();
  EXPECT_EQ(drawnThing->draws, draws);
  drawnThing.reset();
}

// The range comes with the playing clip's next picture, which the viewer
// draws before the toolbar: the kept track shows it in that same frame.
TEST_F(StillPartsWindowTest, RangeSetWhilePlayingShowsOnTheKeptTrack) {
  const LMR::Timeline& line = timeline();
  const int head = line.getPlayhead()->getWidth();
  // The track between the play head's first two places, where the range
  // starts now and will not once the in point is the third frame.
  const int x = line.getX(true) + head + 2;
  const int y = line.getY(true);
  const int width = static_cast<int>(line.pixelsPerFrame()) - head - 4;
  const int height = line.getHeight();
  ASSERT_GT(width, 10);
  playback().configureLoopMode(1);
  playback().configureFps(LMR::PlaybackThread::kRateOff);
  playback().play();
  ASSERT_TRUE(pumpUntil([&] { return counter() == "2/4"; })) << counter();
  const std::string before = pixels(keptFrame("range-before"), x, y, width, height);
  playback().setInPoint(2);
  ASSERT_TRUE(drawLiveUntil([&] { return line.getInPoint() == 2 && line.getCurrentFrame() >= 2; }));
  const std::string after = pixels(keptFrame("range"), x, y, width, height);
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(after == pixels(wholeFrame("range"), x, y, width, height));
  EXPECT_FALSE(after == before);
  playback().stop();
}

}  // namespace StillPartsWindowTests
