/*
 * Keeps a list of text lines and draws them with a shadow, each shortened to fit the width.
 * Setting or clearing the lines asks for a redraw only if the list changed, and only after the
 * lock on it is released.
 */
#include "guicomponents/ViewerInfoOverlay.h"

#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/RedrawRequest.h"
#include "gui/Window.h"

namespace GuiComponents {

namespace {

// The overlay starts this far inside the viewer's corner; its lines end as
// far from the viewer's other side.
constexpr int kRightInset = 20;

}  // namespace

ViewerInfoOverlay::ViewerInfoOverlay(Gui::Object* parent) : Gui::Object(parent, 200) {
  mName = "Viewer Info Overlay";
  if (mWindow) {
    if (auto* resources = dynamic_cast<Gui::KovaResource*>(mWindow->getResource())) {
      mLargeFont = resources->mFont14;
      mSmallFont = resources->mFont10;
    }
  }
  setClipping(true);
}

ViewerInfoOverlay::~ViewerInfoOverlay() = default;

void ViewerInfoOverlay::setLines(const std::vector<std::string>& lines) {
  {
    std::lock_guard<std::mutex> lock(mLinesMutex);
    if (lines == mLines) return;
    mLines = lines;
  }
  Gui::RedrawRequest::request();
}

void ViewerInfoOverlay::clearLines() {
  {
    std::lock_guard<std::mutex> lock(mLinesMutex);
    if (mLines.empty()) return;
    mLines.clear();
  }
  Gui::RedrawRequest::request();
}

std::vector<std::string> ViewerInfoOverlay::getLines() {
  std::lock_guard<std::mutex> lock(mLinesMutex);
  return mLines;
}

// Empty without lines or without either font, which also keeps drawEvent from using a null font.
// With font sizes 14 and 10 and only the first line large, three lines start at 0, 18 and 31.
std::vector<int> ViewerInfoOverlay::lineTops() {
  std::lock_guard<std::mutex> lock(mLinesMutex);
  std::vector<int> tops;
  if (mLines.empty() || !mLargeFont || !mSmallFont) return tops;
  tops.push_back(0);
  int y = mLargeFont->getSize() + 4;
  for (size_t i = 1; i < mLines.size(); ++i) {
    tops.push_back(y);
    y += (mAllLinesLarge ? mLargeFont : mSmallFont)->getSize() + 3;
  }
  return tops;
}

void ViewerInfoOverlay::drawEvent() {
  // lineTops locks mLinesMutex itself, and one thread must not lock a std::mutex twice, so it runs
  // before the lock below. The list may change in between, hence the loop's check against both
  // sizes.
  const std::vector<int> tops = lineTops();
  std::lock_guard<std::mutex> lock(mLinesMutex);
  for (size_t i = 0; i < tops.size() && i < mLines.size(); ++i) {
    Gui::Font* font = i == 0 || mAllLinesLarge ? mLargeFont : mSmallFont;
    font->drawTextWithShadow(0, tops[i], font->elided(mLines[i], getWidth() - kRightInset), 255, 255, 255);
  }
}

}  // namespace GuiComponents
