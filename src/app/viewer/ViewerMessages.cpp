#include "app/viewer/ViewerMessages.h"

#include "guicomponents/InfoOverlay.h"

namespace LMR {

namespace {

constexpr int kMessageOverlayLayer = 50;
// Overlay B sits this far below the viewer's centre, under overlay A.
constexpr int kSecondMessageOffset = 50;
// A wrapped message leaves this much of the viewer free on either side.
constexpr int kSideMargin = 20;

}  // namespace

ViewerMessages::ViewerMessages(Gui::Object* window, const std::function<bool()>& framesFollow)
    : mWindow(window),
      mOverlayA(std::make_unique<GuiComponents::InfoOverlay>(window, kMessageOverlayLayer)),
      mOverlayB(std::make_unique<GuiComponents::InfoOverlay>(window, kMessageOverlayLayer)) {
  for (GuiComponents::InfoOverlay* overlay : {mOverlayA.get(), mOverlayB.get()}) {
    overlay->setVisible(false);
    overlay->setFramesFollow(framesFollow);
  }
}

// Overlay B goes first, as it came second.
ViewerMessages::~ViewerMessages() {
  mOverlayB.reset();
  mOverlayA.reset();
}

// A text already on show is not shown a second time. Lines too long for
// the viewer are wrapped.
void ViewerMessages::show(Gui::Object* viewer, const std::string& text, double seconds) {
  GuiComponents::InfoOverlay* overlay = nullptr;
  if (mOverlayA->isVisible()) {
    if (text != mTextA) {
      overlay = mOverlayB.get();
      mTextB = text;
    }
  } else if (!(mOverlayB->isVisible() && text == mTextB)) {
    overlay = mOverlayA.get();
    mTextA = text;
  }
  if (overlay) {
    overlay->fitToText(text, viewer->getWidth() - 2 * kSideMargin);
    overlay->placeIn(*viewer, 0, overlay == mOverlayB.get() ? kSecondMessageOffset : 0);
    overlay->setVisible(true);
    if (seconds == kUntilHidden)
      overlay->hold();
    else
      overlay->fade(seconds);
  }
  mWindow->update();
}

void ViewerMessages::hide() {
  mOverlayA->setVisible(false);
  mOverlayB->setVisible(false);
  mWindow->update();
}

}  // namespace LMR
