/*
 * Ties a framed box's visibility to the window's input grab, draws its shadow, frame and title,
 * and moves it with the pointer. Mouse events go to the Object base first; a press that still has
 * no participant afterwards starts a drag, moves then follow the stored offset, and a release ends
 * it. Return and Escape reach close() through the virtual accept and reject, so a subclass can
 * step in before the box disappears.
 */
#include "gui/Dialog.h"

#include <algorithm>

#include "gui/Font.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kShadowReach = 40;

}  // namespace

Dialog::Dialog(Object* parent)
    : Object(parent, 1000),
      mTitleFont(getWindow()->getDialogTitleFont()),
      mFrameImage(getWindow()->getDialogImage()),
      mShadowImage(getWindow()->getDialogShadowImage()) {
  mName = "Dialog";
  resize(400, 250);
}

// A dialog destroyed while shown would otherwise leave the window's grab pointing at a dead
// object.
Dialog::~Dialog() { getWindow()->removeGrab(this); }

void Dialog::setVisible(bool visible) {
  if (visible) {
    getWindow()->pushGrab(this, kGrabAll);
  } else {
    getWindow()->removeGrab(this);
  }
  Object::setVisible(visible);
}

void Dialog::accept() { close(); }

void Dialog::reject() { close(); }

void Dialog::close() {
  setVisible(false);
  update();
  // Emitted last, so slots find the dialog hidden and its grab released.
  mClosed();
}

void Dialog::setTitleColor(uint32_t color) {
  mTitleColor = color;
  update();
}

void Dialog::setTitleShadow(bool shadow) {
  mTitleShadow = shadow;
  update();
}

void Dialog::setFrameBorders(int titleBarHeight, int left, int right, int bottom) {
  mTitleBarHeight = titleBarHeight;
  mFrameLeft = left;
  mFrameRight = right;
  mFrameBottom = bottom;
}

void Dialog::centerInWindow() {
  setPosition((getWindow()->getClientWidth() - mWidth) / 2, (getWindow()->getClientHeight() - mHeight) / 2, false);
}

int Dialog::getShadowReach() const { return kShadowReach; }

void Dialog::drawBackgroundEvent() {
  Object::drawBackgroundEvent();
  if (mShadowImage && mShadowImage->isValid()) {
    // The shadow overhangs the box by 40 on each side: a 400 by 250 dialog gets one of 480 by 330,
    // starting at (-40, -40).
    mShadowImage->drawNinePatch(-kShadowReach, -kShadowReach, mWidth + 2 * kShadowReach, mHeight + 2 * kShadowReach, 0,
                                0, mShadowImage->getWidth(), mShadowImage->getHeight(), kShadowReach, kShadowReach,
                                kShadowReach, kShadowReach);
  }
  if (mFrameImage && mFrameImage->isValid()) {
    mFrameImage->drawNinePatch(0, 0, mWidth, mHeight, 0, 0, mFrameImage->getWidth(), mFrameImage->getHeight(),
                               mFrameLeft, mFrameRight, mTitleBarHeight, mFrameBottom);
  }
  if (!mTitleFont) return;
  const int titleY = (mTitleBarHeight - mTitleFont->getSize()) / 2;
  // The black copy is drawn first, one to the left and one down, so that the title lies over it.
  if (mTitleShadow) mTitleFont->drawText(25, titleY + 1, mTitle, 0, 0, 0);
  mTitleFont->drawText(26, titleY, mTitle, static_cast<int>(mTitleColor >> 24 & 0xFF),
                       static_cast<int>(mTitleColor >> 16 & 0xFF), static_cast<int>(mTitleColor >> 8 & 0xFF));
}

void Dialog::mousePressEvent(MouseEvent& event) {
  Object::mousePressEvent(event);
  if (!isOnObject(this, event.getX(), event.getY())) return;
  if (!event.hasParticipants()) {
    // The pointer's place inside the dialog: a press at (250, 130) on a dialog at (200, 100)
    // stores (50, 30), and a move to (300, 150) then puts the dialog at (250, 120).
    mDragOffset = Xy<int>(event.getX() - getX(true), event.getY() - getY(true));
    mDragging = true;
  }
  event.addParticipant(this);
  event.accept();
}

void Dialog::mouseMoveEvent(MouseEvent& event) {
  Object::mouseMoveEvent(event);
  // A drag is handled before the inside test, because a quick pointer can leave the box before the
  // box has followed it.
  if (mDragging) {
    Window* window = getWindow();
    // In a window 800 wide a dialog 400 wide stays between 0 and 400. If the dialog is wider than
    // the window the inner limit is negative, and the outer maximum pins it to 0.
    const int x = std::max(0, std::min(event.getX() - mDragOffset.x, window->getWidth() - mWidth));
    const int y = std::max(0, std::min(event.getY() - mDragOffset.y, window->getHeight() - mHeight));
    setPosition(x, y, false);
    event.addParticipant(this);
    event.accept();
    update();
    return;
  }
  if (!isOnObject(this, event.getX(), event.getY())) return;
  event.addParticipant(this);
  event.accept();
}

void Dialog::mouseReleaseEvent(MouseEvent& event) {
  Object::mouseReleaseEvent(event);
  // Cleared before the inside test, so a release outside the box ends the drag too.
  mDragging = false;
  if (!isOnObject(this, event.getX(), event.getY())) return;
  event.addParticipant(this);
  event.accept();
}

void Dialog::keyPressEvent(KeyEvent& event) {
  Object::keyPressEvent(event);
  const KeyRecord key = event.getKey();
  if (!isVisible() || !key.special) return;
  if (key.code == Key::Return) {
    event.addParticipant(this);
    accept();
  } else if (key.code == Key::Escape) {
    event.addParticipant(this);
    reject();
  }
}

}  // namespace Gui
