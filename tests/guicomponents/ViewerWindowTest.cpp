/*
 * Checks the viewer in a real desktop window, by the pixels of screenshots and by pointer input
 * that xdotool sends through the window system. Each test starts with one frame, half red and half
 * blue, that went through the baker and was taken by the viewer, so a pixel's colour tells which
 * part of the picture lies there. Input arrives asynchronously: tests pump the application until
 * its effect shows before they check it. A screenshot is taken after the pending changes are
 * drawn, and a failed one comes back empty, so its width is asserted before its pixels are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gui/Font.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/TextureImage.h"
#include "sefra/sefra1DLUT.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/KovaDesktopFixture.h"

using namespace GuiComponents;

namespace {

// Stands still as far as playback goes, and can put text that does not compile into the display
// program. The flag is read when the program text is made, so it has to be set before the draw
// that builds the program.
class WindowViewer : public Viewer {
 public:
  using Viewer::Viewer;
  bool isPlaying() override { return false; }
  std::string getPostPreLutCode(const std::string& variable) override {
    return broken ? "this is not GLSL" : Viewer::getPostPreLutCode(variable);
  }
  bool broken = false;
};

// A screenshot of the window read from ImageMagick's PPM.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  // Pixels lie row by row, three bytes each: in a shot 400 wide, (5, 55) starts at (55 * 400 + 5)
  // * 3 = 66015. Nothing checks the range, so the caller keeps x and y inside the shot.
  std::array<int, 3> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Screenshot screenshot(const std::string& windowId, const std::string& path) {
  Screenshot shot;
  if (windowId.empty()) return shot;  // import would wait for a click
  // A failed capture returns the empty shot with width 0. The depth of 8 gives one byte per
  // channel, which the buffer size below counts on.
  if (TestSupport::runProgram({"import", "-window", windowId, "-depth", "8", "ppm:" + path}) != 0) return shot;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> shot.width >> shot.height >> maximum;
  // Reading the maximum stops before the one whitespace byte that ends the header. Left unread, it
  // would shift all pixel bytes by one and mix up the channels.
  in.get();
  shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
  in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
  return shot;
}

// Left half red, right half blue, 200 x 100.
std::vector<uint8_t> halvesFrame() {
  std::vector<uint8_t> b64a(200 * 100 * 8, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      uint8_t* pixel = b64a.data() + (static_cast<size_t>(y) * 200 + x) * 8;
      // A pixel is four 16-bit channels, alpha first, so red starts at byte 2 and blue at byte 6.
      // Both bytes are set to 0xFF, which gives 65535 in either byte order; alpha stays 0.
      uint8_t* channel = pixel + (x < 100 ? 2 : 6);
      channel[0] = channel[1] = 0xFF;
    }
  return b64a;
}

class ViewerWindowTest : public GuiTest::KovaDesktopTest {
 protected:
  Gui::Font& font() { return *window().mResources.mFont10; }

  void SetUp() override {
    GuiTest::KovaDesktopTest::SetUp();
    // A skip or a fatal failure only leaves the base SetUp and returns here, where the window may
    // not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    baker = std::make_unique<QBaker>(1);
    pool = std::make_unique<ThreadPool>("frames", 2);
    viewer = std::make_unique<WindowViewer>(mWindow.get(), baker.get());
    viewer->resize(400, 300);
    std::shared_ptr<void> none;
    frame = std::make_shared<TextureImage>(mWindow->getGpu(), none);
    // The pool is set before the copy, as in the other viewer tests' frames. The frame holds only
    // a plain pointer to it, so the pool must outlive the frame.
    frame->threadPool = pool.get();
    const std::vector<uint8_t> b64a = halvesFrame();
    frame->copyDataFrom(b64a.data(), 200, 100, 200 * 8);
    baker->push(frame);
    // The frame reaches the viewer through the baker and a later draw, not within push, so the
    // test body must wait for it.
    ASSERT_TRUE(pumpUntil([&] { return viewer->getImage() == frame; }));
  }
  void TearDown() override {
    // The viewer goes first, as it was given pointers to the window and the baker. The frame and
    // the baker, which may still hold that frame, go before the pool, and the window last.
    // GoogleTest calls this after a skipped SetUp too, where the resets do nothing.
    viewer.reset();
    frame.reset();
    baker.reset();
    pool.reset();
    GuiTest::KovaDesktopTest::TearDown();
  }

  Screenshot shoot() {
    // Changes made by the test are not on screen until the application has drawn them, so the
    // passes run before the capture.
    mApplication->runPasses(2);
    return screenshot(xWindowId(), folder.file("shot.ppm"));
  }

  TestSupport::TemporaryFolder folder;
  std::unique_ptr<QBaker> baker;
  std::unique_ptr<ThreadPool> pool;
  std::unique_ptr<WindowViewer> viewer;
  std::shared_ptr<TextureImage> frame;
};

// The background's range, 31 to 44, does not overlap the readout panel's 24 to 27, so the two
// greys can be told apart.
bool isGrey(const std::array<int, 3>& c) { return c[0] == c[1] && c[1] == c[2] && c[0] > 30 && c[0] < 45; }
bool isRed(const std::array<int, 3>& c) { return c[0] > 240 && c[1] < 10 && c[2] < 10; }
bool isBlue(const std::array<int, 3>& c) { return c[2] > 240 && c[0] < 10 && c[1] < 10; }

}  // namespace

// At fit zoom (2) the 200 x 100 frame fills the width and sits centred
// vertically; at 1:1 it is centred both ways; its left half stays left.
TEST_F(ViewerWindowTest, FrameSitsCentred) {
  // The fit is the smaller of 400 / 200 = 2 and 300 / 100 = 3. The picture is then 400 x 200 and
  // covers rows 50 to 249, so the probes at 45 and 255 lie just outside it and those at 55 and 245
  // just inside.
  EXPECT_EQ(viewer->getZoom().x, 2.0);
  Screenshot shot = shoot();
  ASSERT_EQ(shot.width, 400);
  EXPECT_TRUE(isGrey(shot.at(200, 45))) << "above the picture";
  EXPECT_TRUE(isRed(shot.at(5, 55)));
  EXPECT_TRUE(isRed(shot.at(195, 245)));
  EXPECT_TRUE(isBlue(shot.at(205, 55)));
  EXPECT_TRUE(isBlue(shot.at(395, 245)));
  EXPECT_TRUE(isGrey(shot.at(200, 255))) << "below the picture";

  // At 1:1 the picture covers x 100 to 299 and y 100 to 199, so (299, 199) is its last pixel.
  viewer->zoomOneToOne();
  shot = shoot();
  EXPECT_TRUE(isGrey(shot.at(95, 150)));
  EXPECT_TRUE(isRed(shot.at(101, 101)));
  EXPECT_TRUE(isBlue(shot.at(299, 199)));
  EXPECT_TRUE(isGrey(shot.at(305, 150)));
}

// Real pointer input: a drag pans by whole image pixels, a wheel notch moves
// by ten times five over the zoom.
TEST_F(ViewerWindowTest, DragAndWheelPan) {
  viewer->setZoom(4.0, true);
  viewer->setOffset(10, 5);
  xdotool({"mousemove", "--window", xWindowId(), "200", "150"});
  // The press must not be sent before the pointer has arrived, or the drag would be measured from
  // another point.
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getMousePosition().x == 200 && mWindow->getMousePosition().y == 150; }));
  xdotool({"mousedown", "1"});
  xdotool({"mousemove", "--window", xWindowId(), "180", "138"});
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return viewer->getOffset().x != 10; }));
  // The pointer moved by (-20, -12), which at zoom 4 is (-5, -3) image pixels. The offset moves
  // against the drag: 10 + 5 = 15 and 5 + 3 = 8.
  EXPECT_EQ(viewer->getOffset().x, 15.0);
  EXPECT_EQ(viewer->getOffset().y, 8.0);

  // X11 reports a wheel notch as a click of button 4 or 5. The absolute value below checks the
  // length of the step, 12.5, and leaves its direction open.
  xdotool({"click", "5"});
  ASSERT_TRUE(pumpUntil([&] { return viewer->getOffset().y != 8.0; }));
  const double afterWheel = viewer->getOffset().y;
  EXPECT_DOUBLE_EQ(std::abs(afterWheel - 8.0), 10.0 / 4.0 * 5.0);
}

// In pick mode a click emits the image pixel under the pointer.
TEST_F(ViewerWindowTest, PickModeClickEmitsThePixel) {
  viewer->zoomOneToOne();
  viewer->setMouseMode(2);
  std::vector<std::pair<int, int>> picked;
  viewer->pixelPicked.connect([&](int x, int y, int) { picked.emplace_back(x, y); });
  xdotool({"mousemove", "--window", xWindowId(), "150", "120"});
  xdotool({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !picked.empty(); }));
  // The 1:1 picture starts at (100, 100), so the pointer at (150, 120) is over pixel (50, 20).
  EXPECT_EQ(picked[0], (std::pair<int, int>{50, 20}));
}

namespace {

bool isPanel(const std::array<int, 3>& c) { return c[0] == c[1] && c[1] == c[2] && c[0] >= 24 && c[0] <= 27; }
// All three channels must be bright, so the pure red and blue of the frame do not count as text.
bool isInk(const std::array<int, 3>& c) { return c[0] > 128 && c[1] > 128 && c[2] > 128; }

// Width from the first to the last text pixel inside the rectangle; 0 when
// there is none.
int inkWidth(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  // The bounds start crossed, so a rectangle without ink ends with last below first and gives 0.
  // Ink from column 12 to column 17 gives 6; x1 and y1 themselves are outside the rectangle.
  int first = x1;
  int last = x0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (isInk(shot.at(x, y))) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return last < first ? 0 : last - first + 1;
}

// Where the readout panel for the pointer at (px, py) should be, and what
// its value rows should hold.
struct LoupeCase {
  int px, py;
  bool right, below;
  bool red;
  std::array<const char*, 3> tenBit;
  std::array<const char*, 3> sixteenBit;
};

}  // namespace

// The loupe of pick mode under real pointer input: a dark panel beside the
// cursor on the side with room, the magnified texels of the frame and each
// channel's 10- and 16-bit code values in its column.
TEST_F(ViewerWindowTest, LoupeShowsTheCodeValuesOnTheSideWithRoom) {
  mWindow->resize(800, 600);
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getWidth() == 800 && mWindow->getHeight() == 600; }));
  viewer->resize(800, 600);
  viewer->setMouseMode(2);
  const int fs = font().getSize();
  const int headerHeight = fs + 5;
  // The height follows the font: at a size of 10 it is 15 + 30 + 216 = 261.
  const int panelHeight = headerHeight + 3 * fs + 216;
  // At the fit zoom of 4 the picture starts at row 100, so (40, 120) is over pixel (10, 5) in the
  // red half and (760, 480) over (190, 95) in the blue one. Full scale is 1023 in 10 bits and
  // 65535 in 16.
  const LoupeCase cases[] = {
      {40, 120, true, true, true, {"1023", "0", "0"}, {"65535", "0", "0"}},
      {760, 480, false, false, false, {"0", "0", "1023"}, {"0", "0", "65535"}},
  };
  for (const LoupeCase& c : cases) {
    SCOPED_TRACE(c.px);
    xdotool({"mousemove", "--window", xWindowId(), std::to_string(c.px), std::to_string(c.py)});
    ASSERT_TRUE(pumpUntil([&] { return mWindow->getMousePosition().x == c.px && mWindow->getMousePosition().y == c.py; }));
    const Screenshot shot = shoot();
    ASSERT_EQ(shot.width, 800);
    // The panel keeps 16 pixels from the pointer on either side; 222 is that gap plus a width of
    // 206. For the pointer at 760 it spans 538 to 743.
    const int x = c.right ? c.px + 16 : c.px - 222;
    const int y = c.below ? c.py + 16 : c.py - panelHeight - 16;
    EXPECT_TRUE(isPanel(shot.at(x + 1, y + 1)));
    EXPECT_TRUE(isPanel(shot.at(x + 204, y + panelHeight - 2)));
    EXPECT_FALSE(isPanel(shot.at(x - 2, y + 1)));
    const int top = y + headerHeight + 3;
    const std::array<int, 3> texel = shot.at(x + 23, top + 20);
    EXPECT_TRUE(c.red ? isRed(texel) : isBlue(texel)) << texel[0] << " " << texel[1] << " " << texel[2];

    const int step = fs + 2;
    const int rows = top + 204;
    const int left = x + 8 + font().getTextWidth("10bit");
    const int span = x + 203 - left;
    for (int channel = 0; channel < 3; ++channel) {
      // Multiplying before dividing makes each column end where the next begins: a span of 100
      // gives 0, 33, 66 and 100.
      const int x0 = left + channel * span / 3;
      const int x1 = left + (channel + 1) * span / 3;
      // The digits are not read, only the width of their ink is compared with the font's measure.
      // That tells "1023" from "0", and the tolerance covers the blank edges of the glyphs.
      EXPECT_NEAR(inkWidth(shot, x0, rows + step, x1, rows + step + fs), font().getTextWidth(c.tenBit[channel]), 3)
          << "10-bit " << channel;
      EXPECT_NEAR(inkWidth(shot, x0, rows + 2 * step, x1, rows + 2 * step + fs),
                  font().getTextWidth(c.sixteenBit[channel]), 3)
          << "16-bit " << channel;
    }
  }
}

// A display program that fails to build leaves the picture out and shows
// the error as text centred in the control.
TEST_F(ViewerWindowTest, ShaderFailureShowsCentredText) {
  std::vector<uint16_t> identity(65536);
  // The counter is wider than the entries, as a 16-bit one would wrap to 0 after 65535 and the
  // loop would not end.
  for (uint32_t i = 0; i < 65536; ++i) identity[i] = static_cast<uint16_t>(i);
  sefra1DLUT luts[3] = {sefra1DLUT(mWindow->getGpu()), sefra1DLUT(mWindow->getGpu()), sefra1DLUT(mWindow->getGpu())};
  for (sefra1DLUT& lut : luts) {
    ASSERT_FALSE(lut.create().isError);
    ASSERT_FALSE(lut.setData(identity.data()).isError);
  }
  viewer->setPreLuts(luts[0], luts[1], luts[2]);
  // The tables are valid, so the broken stage code is what makes the build fail. Nothing is drawn
  // between here and the screenshot, so the first program built with the stage on contains it.
  viewer->broken = true;
  viewer->setPreLutsEnabled(true);
  const Screenshot shot = shoot();
  ASSERT_EQ(shot.width, 400);
  // The box starts inside out and grows with each ink pixel; without ink right stays -1 and the
  // assertion below stops the test.
  int left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::array<int, 3> c = shot.at(x, y);
      EXPECT_FALSE(isRed(c) || isBlue(c)) << x << "," << y;
      if (!isInk(c)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, left) << "no text";
  EXPECT_NEAR((left + right) / 2.0, 200, 4);
  // The vertical tolerance is a whole font size, since the ink's height depends on which letters
  // the message has.
  EXPECT_NEAR((top + bottom) / 2.0, 150, font().getSize());
}
