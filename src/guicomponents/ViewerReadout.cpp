/*
 * Draws a panel beside the mouse pointer with a magnified patch of the picture, a crosshair, the
 * pixel's coordinates and its channel values. drawReadout does the checks, the placing and the
 * common parts, then calls back for the values, handing over the pixel and the places of rows and
 * columns. drawPixelReadout supplies that callback for the picture's own texture. The result tells
 * drawEvent whether a panel was drawn, which decides the cursor shape.
 */
#include <string>

#include "base/ErrorValue.h"
#include "gui/Font.h"
#include "gui/Window.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/Image.h"
#include "sefra/Draw.h"
#include "sefra/GlError.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/Texture.h"

namespace GuiComponents {

namespace {

constexpr int kPatch = 200;
constexpr int kPanelWidth = 206;

void drawCentred(Gui::Font& font, int centre, int y, const std::string& text) {
  font.drawTextAt(centre - font.getTextWidth(text) / 2, y, text);
}

}  // namespace

// Right of and below the pointer by 16 pixels, or flipped to the other side where the panel and a
// margin of 2 would not fit. In a viewer 1000 wide with lx 800, 1024 is too far, so x is 578 and
// the panel of 206 ends at 784, again 16 from the pointer.
Gui::Xy<int> Viewer::placeReadout(int lx, int ly, int panelHeight, int width, int height) {
  const int x = lx + 224 > width ? lx - 222 : lx + 16;
  int y = ly + 16;
  if (y + 2 + panelHeight > height) y = ly - panelHeight - 16;
  return Gui::Xy<int>(x, y);
}

void Viewer::drawReadoutBox(int x, int y, int width, int height) {
  sefra::draw::color(0.1, 0.1, 0.1);
  sefra::draw::quad(x, y, x + width, y + height);
  sefra::draw::color(1.0, 1.0, 1.0);
}

int Viewer::getCoordinateLineHeight(int, Gui::Xy<int>&) { return (mFont ? mFont->getSize() : 0) + 5; }

void Viewer::drawCoordinateLine(int x, int y, int width, Gui::Xy<int>& pixel) {
  if (!mFont) return;
  drawCentred(*mFont, x + width / 4, y, "X: " + std::to_string(pixel.x));
  drawCentred(*mFont, x + width * 3 / 4, y, "Y: " + std::to_string(pixel.y));
}

std::array<int, 3> Viewer::getCrosshairColor(Gui::Xy<int>&) { return {255, 255, 255}; }
std::array<int, 3> Viewer::getChannelTextColor(Gui::Xy<int>&, int) { return {255, 255, 255}; }

bool Viewer::drawReadout(sefra::Texture* magnifier, const char* lowerLabel, const ReadoutValues& drawValues) {
  if (!mFont || !mWindow || mWindow->hasGrabOfKind(1)) return false;
  const Gui::Xy<int> mouse = mWindow->getMousePosition();
  const int lx = mapToLocalX(mouse.x);
  const int ly = mapToLocalY(mouse.y);
  if (lx < 0 || ly < 0 || lx >= getWidth() || ly >= getHeight()) return false;
  // Holds the position in the viewer at first; screenToImage turns it into the image pixel that
  // everything below uses, or fails when there is none.
  Gui::Xy<int> pixel(lx, ly);
  if (!screenToImage(pixel)) return false;

  const int fs = mFont->getSize();
  // Must grow with whatever is stacked below: with a font size of 12 it is 17 + 36 + 216 = 269.
  const int panelHeight = getCoordinateLineHeight(kPatch, pixel) + 3 * fs + 216;
  const Gui::Xy<int> corner = placeReadout(lx, ly, panelHeight, getWidth(), getHeight());
  const int x = corner.x;
  const int y = corner.y;

  drawReadoutBox(x, y, kPanelWidth, panelHeight);

  const int top = y + getCoordinateLineHeight(kPatch, pixel) + 3;
  if (magnifier) {
    sefra::scoped_bind bound(magnifier, 0);
    // Five by five image pixels fill the patch of 200, so each is 40 wide and the one under the
    // pointer covers 80 to 120, around the crosshair's centre at 100.
    sefra::draw::sampledQuad(x + 3, top, x + 3 + kPatch, top + kPatch, pixel.x - 2, pixel.y - 2, pixel.x + 3,
                             pixel.y + 3);
  }

  const double cx = x + 103;
  const double cy = top + 100;
  sefra::draw::lineWidth(1);
  // The black lines lie one pixel right of and below the coloured ones and are drawn first, as a
  // shadow that keeps the cross visible on bright pixels.
  sefra::draw::color(0.0, 0.0, 0.0);
  sefra::draw::line(cx - 3.5, cy + 0.5, cx + 5.5, cy + 0.5);
  sefra::draw::line(cx + 0.5, cy - 3.5, cx + 0.5, cy + 5.5);
  const std::array<int, 3> cross = getCrosshairColor(pixel);
  sefra::draw::color(cross[0] / 255.0, cross[1] / 255.0, cross[2] / 255.0, 1.0);
  sefra::draw::line(cx - 4.5, cy - 0.5, cx + 4.5, cy - 0.5);
  sefra::draw::line(cx - 0.5, cy - 4.5, cx - 0.5, cy + 4.5);
  sefra::draw::color(1.0, 1.0, 1.0);

  sefra::scoped_attrib blending(sefra::kAttribEnable | sefra::kAttribColorBuffer);
  enableTextBlending();
  const int step = fs + 2;
  drawCoordinateLine(x + 3, y + 3, kPatch, pixel);
  const int rows = top + kPatch + 4;
  const std::array<int, 3>& grey = kReadoutLabelColour;
  mFont->drawText(x + 3, rows + step, "10bit", grey[0], grey[1], grey[2]);
  mFont->drawText(x + 3, rows + 2 * step, lowerLabel, grey[0], grey[1], grey[2]);
  // The columns share what is left beside the label, centred in equal thirds. With a label 30
  // wide, left is x + 38, span is 165 and the centres are x + 65, x + 120 and x + 175.
  const int left = x + 8 + mFont->getTextWidth("10bit");
  const int span = x + 203 - left;
  drawValues(pixel, ReadoutRows{rows, step, {left + span / 6, left + span / 2, left + 5 * span / 6}});
  sefra::checkGlError();
  return true;
}

// Needs mFont, which drawReadout has checked before it calls back.
void Viewer::drawReadoutText(int centre, int y, const std::string& text, const std::array<int, 3>& colour) {
  mFont->drawText(centre - mFont->getTextWidth(text) / 2, y, text, colour[0], colour[1], colour[2]);
}

// The frame's own 16-bit codes, also as 10-bit codes.
bool Viewer::drawPixelReadout() {
  if (!hasTexture()) return false;
  sefra::Texture& texture = mImage->getTexture();
  // The callback runs before drawReadout returns, so capturing locals by reference holds, and the
  // texture is read only once the pointer is known to be on a pixel.
  return drawReadout(&texture, "16bit", [&](Gui::Xy<int>& pixel, const ReadoutRows& rows) {
    const std::array<int32_t, 4> values = texture.getPixel(pixel.x, pixel.y);
    if (mMonochrome) {
      drawReadoutText(rows.columns[1], rows.top, "Monochrome", kReadoutLabelColour);
      drawCentred(*mFont, rows.columns[1], rows.top + rows.step, std::to_string(values[0] >> 6));
      drawCentred(*mFont, rows.columns[1], rows.top + 2 * rows.step, std::to_string(values[0]));
      return;
    }
    const char* const names[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
      drawReadoutText(rows.columns[c], rows.top, names[c], kReadoutLabelColour);
      const std::array<int, 3> colour = getChannelTextColor(pixel, c);
      // Dropping the low 6 bits makes a 16-bit code a 10-bit one: 40000 gives 625 and 65535 gives
      // 1023.
      drawReadoutText(rows.columns[c], rows.top + rows.step, std::to_string(values[c] >> 6), colour);
      drawReadoutText(rows.columns[c], rows.top + 2 * rows.step, std::to_string(values[c]), colour);
    }
  });
}

}  // namespace GuiComponents
