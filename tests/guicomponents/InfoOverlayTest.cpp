#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>

#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/RedrawRequest.h"
#include "gui/Window.h"
#include "guicomponents/InfoOverlay.h"
#include "guicomponents/ViewerInfoOverlay.h"
#include "support/gui/TestWindow.h"
#include "support/sefra/GpuFixture.h"

using namespace GuiComponents;

namespace {

// Functions posted to the GUI thread wait until the test runs them.
class QueueWindow : public GuiTest::TestWindow {
 public:
  explicit QueueWindow(sefra::Gpu* gpu = nullptr) : TestWindow(800, 600, gpu) {
    setGuiThreadPoster([this](std::function<void()> function) {
      std::lock_guard<std::mutex> lock(mutex);
      posted.push_back(std::move(function));
      arrived.notify_all();
    });
  }
  Gui::Resource* getResource() override { return resources; }

  // Runs the next posted function, waiting for it to arrive.
  void runNextPosted() {
    std::function<void()> next;
    {
      std::unique_lock<std::mutex> lock(mutex);
      arrived.wait(lock, [&] { return !posted.empty(); });
      next = std::move(posted.front());
      posted.pop_front();
    }
    next();
  }

  Gui::Resource* resources = nullptr;

 private:
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> posted;
};

}  // namespace

// The fade steps arrive from the timer on the GUI thread; the 62nd hides the
// overlay, and showing it again restores full opacity. While frames follow
// anyway (a clip playing under it), no step asks for a frame of its own.
TEST(InfoOverlay, FadesOutInItsSteps) {
  QueueWindow window;
  InfoOverlay overlay(&window);
  overlay.setText("Clip has burned in look. Look modifications are not allowed.");
  overlay.fitToText();
  EXPECT_EQ(overlay.getWidth(), 40) << "no font: the padding alone";
  EXPECT_EQ(overlay.getHeight(), 20);
  bool framesFollow = false;
  overlay.setFramesFollow([&] { return framesFollow; });
  const auto framesAskedByAFade = [&] {
    overlay.setVisible(true);
    overlay.fade(0.0);
    int steps = 0;
    int framesAsked = 0;
    Gui::RedrawRequest::take();
    while (overlay.isVisible() && steps < 62) {
      window.runNextPosted();
      ++steps;
      if (Gui::RedrawRequest::take()) ++framesAsked;
    }
    EXPECT_EQ(steps, 62);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_LE(overlay.getOpacity(), 1e-6);
    return framesAsked;
  };
  // Only the steps an 8-bit screen can show ask for a frame (0.8 to the 25th
  // is below half a level), and the last, which hides the overlay.
  const int framesAsked = framesAskedByAFade();
  EXPECT_GE(framesAsked, 20);
  EXPECT_LE(framesAsked, 27);
  overlay.setVisible(true);
  EXPECT_EQ(overlay.getOpacity(), 1.0);
  framesFollow = true;
  EXPECT_EQ(framesAskedByAFade(), 0);
}

TEST(InfoOverlay, PlacedOverAControl) {
  QueueWindow window;
  Gui::Object control(&window, -1);
  control.setPosition(100, 50, false);
  control.setSize(400, 300);
  InfoOverlay overlay(&window);
  overlay.setSize(120, 40);
  overlay.centerIn(control);
  EXPECT_EQ(overlay.getX(true), 100 + 140);
  EXPECT_EQ(overlay.getY(true), 50 + 130);
  overlay.placeIn(control, 0, 50);
  EXPECT_EQ(overlay.getY(true), 50 + 180);
}

// The lines' tops from the built-in fonts: the large first line, then the
// small ones (or all large).
TEST_F(GpuFixture, ViewerInfoOverlayLines) {
  QueueWindow window(gpu.get());
  Gui::KovaResource resources;
  resources.load(&window);
  window.resources = &resources;
  ViewerInfoOverlay overlay(&window);
  EXPECT_TRUE(overlay.lineTops().empty());
  overlay.setLines({"4096 x 2160", "ProRes 4444", "23.976 fps"});
  const int large = resources.mFont14->getSize();
  const int small = resources.mFont10->getSize();
  EXPECT_EQ(overlay.lineTops(), (std::vector<int>{0, large + 4, large + 4 + small + 3}));
  overlay.setAllLinesLarge(true);
  EXPECT_EQ(overlay.lineTops(), (std::vector<int>{0, large + 4, large + 4 + large + 3}));
  overlay.drawEvent();
  overlay.clearLines();
  EXPECT_TRUE(overlay.lineTops().empty());
}

// With the built-in resources the notice is a child label in "Font12",
// centred in a box 40 x 20 larger than its text; the text fades with the box.
TEST_F(GpuFixture, InfoOverlayLabelFromTheBuiltInFont) {
  QueueWindow window(gpu.get());
  Gui::KovaResource resources;
  resources.load(&window);
  window.resources = &resources;
  InfoOverlay overlay(&window);
  Gui::Label& label = overlay.getLabel();
  EXPECT_EQ(label.getParent(), &overlay);
  EXPECT_EQ(label.getFont(), resources.mFont12);
  const std::string text = "Clip has burned in look. Look modifications are not allowed.";
  overlay.setText(text);
  EXPECT_EQ(overlay.getText(), text);
  overlay.fitToText();
  EXPECT_EQ(label.getWidth(), resources.mFont12->getTextWidth(text));
  EXPECT_EQ(label.getHeight(), resources.mFont12->getSize());
  EXPECT_EQ(overlay.getWidth(), label.getWidth() + 40);
  EXPECT_EQ(overlay.getHeight(), label.getHeight() + 20);
  EXPECT_EQ(label.getX(false), 20);
  EXPECT_EQ(label.getY(false), 10);
  overlay.setVisible(true);
  overlay.fade(0.0);
  window.runNextPosted();
  EXPECT_FLOAT_EQ(label.getDrawingOpacity(), 0.8f);
}

// Lines too wide for the room break at blanks, else after a '/', else
// between whole UTF-8 characters; a line that fits stays as it is. Every
// line fits and nothing of the text is lost.
TEST_F(GpuFixture, InfoOverlayWrapsLinesToTheRoomGiven) {
  QueueWindow window(gpu.get());
  Gui::KovaResource resources;
  resources.load(&window);
  window.resources = &resources;
  InfoOverlay overlay(&window);
  const Gui::Font& font = *resources.mFont12;
  constexpr int kRoom = 300;
  std::string accents;
  for (int i = 0; i < 80; ++i) accents += "\xc3\xa9";
  const struct {
    std::string text;
    // The text's blanks, each either kept or turned into a line break.
    bool breaksAtBlanks;
  } cases[] = {
      {"short", true},
      {"This clip cannot be opened because its sample tables are missing or damaged beyond repair", true},
      {"/tmp/some-rather-long-folder-name/another-folder-below-it/and-the-clip-file-itself.mov", false},
      {accents, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    overlay.fitToText("First line\n" + c.text, kRoom + 40);
    EXPECT_LE(overlay.getWidth(), kRoom + 40);
    std::istringstream lines(overlay.getText());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "First line");
    std::string joined;
    while (std::getline(lines, line)) {
      EXPECT_LE(font.getTextWidth(line), kRoom) << line;
      ASSERT_FALSE(line.empty());
      EXPECT_NE(static_cast<unsigned char>(line[0]) & 0xC0, 0x80) << "a line starts inside a character";
      if (!joined.empty() && c.breaksAtBlanks) joined += ' ';
      joined += line;
    }
    EXPECT_EQ(joined, c.text);
  }
}
