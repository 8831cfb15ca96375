/*
 * Draws the window's top strip from a built-in picture, whose height sets the strip's height at
 * construction.
 */
#include "app/window/WindowHeader.h"

#include "app/viewer/StretchedStrip.h"
#include "gui/KovaResource.h"
#include "gui/Png.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {

constexpr int kLeftWidth = 300;
constexpr int kMiddleWidth = 100;
constexpr int kRightWidth = 150;
constexpr int kDefaultHeight = 60;

}  // namespace

WindowHeader::WindowHeader(Gui::Object* parent) : Gui::Object(parent, -1) {
  mName = "LMR Window Header";
  mBackground = GuiComponents::builtInImage(*this, &Gui::KovaResource::mWindowHeaderLMR);
  // The width of 100 lasts only until the window's layout sets the full width; that layout keeps
  // this height, so without a picture 60 pixels stay reserved.
  resize(100, mBackground ? mBackground->getHeight() : kDefaultHeight);
}

WindowHeader::~WindowHeader() = default;

void WindowHeader::drawEvent() {
  Gui::Object::drawEvent();
  if (mBackground) drawStretchedStrip(*mBackground, mWidth, mHeight, kLeftWidth, kMiddleWidth, kRightWidth);
}

}  // namespace LMR
