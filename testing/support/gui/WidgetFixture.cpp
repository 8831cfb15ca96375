/*
 * Draws a window's widget tree over a flat grey, reads the pixels back from OpenGL and compares
 * them. The backdrop object, the clear colour and the ink test share one grey, so a pixel away
 * from it marks something drawn on top. A rendered screen keeps its rows top first, the order that
 * lookups by x and y expect.
 */
#include "support/gui/WidgetFixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

namespace GuiTest {

namespace {

// Dark skins differ little from the backdrop; antialiasing and blending
// differ by less.
constexpr int kInkThreshold = 6;

}  // namespace

bool Screen::hasInk(int left, int top, int right, int bottom) const {
  for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        // Grey 24 with a threshold of 6 makes 18 to 30 backdrop; one channel at 31 is enough for
        // ink.
        if (std::abs(at(x, y, channel) - kBackdropGrey) > kInkThreshold) return true;
      }
    }
  }
  return false;
}

std::string Screen::differenceTo(const Screen& other) const {
  if (width != other.width || height != other.height) return "sizes differ";
  for (size_t index = 0; index < rgb.size(); ++index) {
    if (rgb[index] == other.rgb[index]) continue;
    // With width 100, index 304 is pixel 101, reported as 1,1 channel 1.
    const size_t pixel = index / 3;
    return "pixel " + std::to_string(pixel % width) + "," + std::to_string(pixel / width) + " channel " +
           std::to_string(index % 3) + ": " + std::to_string(rgb[index]) + " against " +
           std::to_string(other.rgb[index]);
  }
  return "same";
}

Backdrop::Backdrop(Gui::Object* parent) : Gui::Object(parent, -1) { mName = "Backdrop"; }

void Backdrop::drawEvent() {
  glColor3ub(kBackdropGrey, kBackdropGrey, kBackdropGrey);
  glRecti(0, 0, mWidth, mHeight);
}

Screen WidgetTest::render() {
  mWindow->drawFrame();
  glClearColor(kBackdropGrey / 255.0f, kBackdropGrey / 255.0f, kBackdropGrey / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  mWindow->drawWindow();
  Screen screen;
  screen.width = mWindow->getWidth();
  screen.height = mWindow->getHeight();
  std::vector<unsigned char> pixels(static_cast<size_t>(screen.width) * screen.height * 3);
  glReadBuffer(GL_BACK);
  // Rows are packed at width * 3 bytes; the default alignment of 4 would pad them at widths such
  // as 101.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, screen.width, screen.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  screen.rgb.resize(pixels.size());
  const size_t row = static_cast<size_t>(screen.width) * 3;
  for (int y = 0; y < screen.height; ++y) {
    // OpenGL returns the bottom row first, so at height 600 row 0 is copied from row 599.
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((screen.height - 1 - y) * row), row,
                screen.rgb.begin() + static_cast<std::ptrdiff_t>(y * row));
  }
  return screen;
}

}  // namespace GuiTest
