/*
 * Draws a box near the mouse that magnifies the image around the pointer and lists the red, green
 * and blue values there. drawPixelReadout refreshes the picker textures, takes the mouse position
 * from window to viewer to image coordinates, and returns false without drawing when the pointer
 * is not on the image. The box is then filled from the top down: header, magnified pixels with a
 * cross, channel names and two rows of values. The magnified pixels and the numbers come from two
 * different textures.
 */
#include "app/PixelPickerValues.h"
#include "app/Viewer.h"
#include "gui/Font.h"
#include "gui/Window.h"
#include "guicomponents/image/Image.h"
#include "sefra/Draw.h"
#include "sefra/GlError.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"

namespace LMR {

namespace {

constexpr int kMagnifier = 200;
// The magnifier plus 3 pixels on either side. The 216, 103 and 203 further down also build on its
// 200, so a new size has to reach them all.
constexpr int kBoxWidth = 206;
constexpr int kGrey = 145;

void drawCentred(Gui::Font& font, int centre, int y, const std::string& text, const std::array<int, 3>& colour) {
  font.drawText(centre - font.getTextWidth(text) / 2, y, text, colour[0], colour[1], colour[2]);
}

}  // namespace

bool Viewer::drawPixelReadout() {
  // Comes before the early returns, so the textures are refreshed even when no box is drawn.
  refreshPickerTextures(true);
  if (!mFont || !mWindow || mWindow->hasGrabOfKind(1)) return false;
  const Gui::Xy<int> mouse = mWindow->getMousePosition();
  const int mx = mapToLocalX(mouse.x);
  const int my = mapToLocalY(mouse.y);
  if (mx < 0 || my < 0 || mx >= getWidth() || my >= getHeight()) return false;
  Gui::Xy<int> pixel(mx, my);
  // Converts pixel in place: from here on it holds image coordinates, while mx and my stay in the
  // viewer's.
  if (!screenToImage(pixel)) return false;

  const int fs = mFont->getSize();
  const int lineHeight = getReadoutHeaderHeight(kMagnifier, pixel);
  const int rowStep = fs + 2;
  // With font size 12 and a header of 20 the box is 272 high: the names are placed at 227 and the
  // last row at 255, which leaves 17 below that.
  const int boxHeight = lineHeight + 3 * fs + 216;
  const Gui::Xy<int> corner = placeReadout(mx, my, boxHeight, getWidth(), getHeight());
  const int x = corner.x;
  const int y = corner.y;

  drawReadoutBox(x, y, kBoxWidth, boxHeight);

  const int top = y + 3 + lineHeight;
  const int bottom = top + kMagnifier;
  if (magnifierTexture.isCreated()) {
    sefra::scoped_bind bound(&magnifierTexture, 0);
    // Five by five image pixels with the picked one in the middle: for x = 100 the range is 98 to
    // 103, and each pixel covers 200 / 5 = 40 on screen.
    sefra::draw::sampledQuad(x + 3, top, x + 3 + kMagnifier, bottom, pixel.x - 2, pixel.y - 2, pixel.x + 3,
                             pixel.y + 3);
  }

  const double u = x + 103;
  const double v = (top + bottom) / 2.0;
  sefra::draw::lineWidth(1);
  // The black cross goes first, one pixel right and down, and so remains as a shadow of the
  // coloured one.
  sefra::draw::color(0.0, 0.0, 0.0);
  sefra::draw::line(u - 3.5, v + 0.5, u + 5.5, v + 0.5);
  sefra::draw::line(u + 0.5, v - 3.5, u + 0.5, v + 5.5);
  const std::array<int, 3> cross = getCrosshairColor(pixel);
  sefra::draw::color(cross[0] / 255.0, cross[1] / 255.0, cross[2] / 255.0);
  sefra::draw::line(u - 4.5, v - 0.5, u + 4.5, v - 0.5);
  sefra::draw::line(u - 0.5, v - 4.5, u - 0.5, v + 4.5);
  sefra::draw::color(1.0, 1.0, 1.0);

  sefra::scoped_attrib blending(sefra::kAttribEnable | sefra::kAttribColorBuffer);
  enableTextBlending();
  drawReadoutHeader(x + 3, y + 3, kMagnifier, pixel);
  const int rows = bottom + 4;
  const std::array<int, 3> grey{kGrey, kGrey, kGrey};
  mFont->drawText(x + 3, rows + rowStep, "10bit", kGrey, kGrey, kGrey);
  mFont->drawText(x + 3, rows + 2 * rowStep, "  %", kGrey, kGrey, kGrey);
  const int left = x + 3 + mFont->getTextWidth("10bit") + 5;
  const int span = x + 203 - left;
  // Centres of three equal columns that end at the magnifier's right edge: with a label 42 wide,
  // left is x + 50, span 153, and the centres are x + 75, x + 126 and x + 177.
  const int columns[3] = {left + span / 6, left + span / 2, left + 5 * span / 6};

  const bool single = PixelPickerValues::isSinglePixel(pixelPickerType);
  // These zeros are what the rows show while the value texture has not been created.
  std::array<int, 3> values{0, 0, 0};
  if (valueTexture.isCreated()) {
    values = PixelPickerValues::read(pixelPickerType, pixel.x, pixel.y, valueTexture.getWidth(),
                                     valueTexture.getHeight(),
                                     [this](int px, int py) { return valueTexture.getPixel(px, py); });
  }
  const char* const singleNames[3] = {"R", "G", "B"};
  const char* const blockNames[3] = {"R[5x5]", "G[5x5]", "B[5x5]"};
  for (int c = 0; c < 3; ++c) {
    drawCentred(*mFont, columns[c], rows, single ? singleNames[c] : blockNames[c], grey);
    const std::array<int, 3> colour = getChannelTextColor(pixel, c);
    drawCentred(*mFont, columns[c], rows + rowStep, PixelPickerValues::tenBitText(values[c]), colour);
    drawCentred(*mFont, columns[c], rows + 2 * rowStep, PixelPickerValues::percentText(values[c]), colour);
  }
  sefra::checkGlError();
  return true;
}

}  // namespace LMR
