/*
 * Draws a button from strips of state frames and turns mouse events into its signals. The mouse
 * handlers keep the hover and pressed flags and ask for a redraw; drawEvent then has frameOffset
 * pick a frame from the flags and the tables that setSkinStates and setIcon build. A press inside
 * arms the button, and the next release ends it, counting as a click only when it is inside too.
 */
#include "gui/Button.h"

#include <algorithm>
#include <bit>

#include "gui/Font.h"
#include "gui/MouseEvent.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kDefaultSkinStates = kStateNormal | kStatePressed | kStateActive | kStatePressedActive | kStateDisabled;
constexpr int kDisabledGrey = 145;
constexpr int kTextPadding = 20;

// Frame index of each state: the number of set bits of the mask below it.
int buildFrameTable(int mask, std::array<int, 9>& frames) {
  // With the default skin mask kStateActive is bit 5 and two lower bits are set, so its frame is
  // 2. A state missing from the mask gets a number as well, so the mask must be tested before the
  // table is used.
  for (int state = 0; state < 9; ++state) {
    frames[static_cast<size_t>(state)] = std::popcount(static_cast<unsigned>(mask) & ((1u << state) - 1u));
  }
  return std::popcount(static_cast<unsigned>(mask) & 0x1FFu);
}

int frameOf(int state, const std::array<int, 9>& frames) {
  // The state must be a single bit: kStatePressed, 0x010, has four trailing zeros and reads entry
  // 4, while zero would index past the table.
  return frames[static_cast<size_t>(std::countr_zero(static_cast<unsigned>(state)))];
}

}  // namespace

Button::Button(Object* parent)
    : Control(parent, -1), mSkin(getWindow()->getButtonImage()), mFont(getWindow()->getDefaultFont()) {
  mName = "Button";
  setSkinStates(kDefaultSkinStates);
}

Button::~Button() = default;

void Button::setSkinStates(int mask) {
  mSkinStates = mask;
  // An empty mask gives a count of 0, which drawEvent and adjustSize check before they divide by
  // it.
  mSkinFrameCount = buildFrameTable(mask, mSkinFrames);
}

void Button::setIcon(Png* icon, int mask, const Xy<int>& offset) {
  mIcon = icon;
  mIconStates = std::max(mask, 1);
  mIconFrameCount = buildFrameTable(mIconStates, mIconFrames);
  mIconOffset = offset;
}

// Later rules override earlier ones; a disabled state wins over all.
int Button::frameOffset(int mask, const std::array<int, 9>& frames, int frameWidth) const {
  int frame = 0;
  // Returns whether the strip has the state, so that a missing combined frame can fall back to a
  // simpler one; with no match at all, frame 0 stays.
  const auto use = [&](int state) {
    if (mask & state) frame = frameOf(state, frames);
    return (mask & state) != 0;
  };
  if (mActive) use(kStateActive);
  if (mChecked) use(kStateChecked);
  if (mHover) use(mChecked ? kStateHoverChecked : kStateHover);
  // An active, pressed button with the default skin gets frame 3, at offset 120 in a strip 200
  // pixels wide; without kStatePressedActive in the mask it takes kStatePressed.
  if (mPressed && !(mActive && use(kStatePressedActive))) use(kStatePressed);
  if (!mEnabled && !(mChecked && use(kStateDisabledChecked))) use(kStateDisabled);
  return frame * frameWidth;
}

int Button::skinFrameOffset(int frameWidth) const { return frameOffset(mSkinStates, mSkinFrames, frameWidth); }

bool Button::isOver(int x, int y) const { return isOnObject(this, x, y); }

void Button::drawEvent() {
  if (mSkin && mSkin->isValid() && mSkinFrameCount > 0) {
    const int frameWidth = mSkin->getWidth() / mSkinFrameCount;
    mSkin->drawNinePatch(0, 0, mWidth, mHeight, skinFrameOffset(frameWidth), 0, frameWidth, mSkin->getHeight(),
                         mBorderSize, mBorderSize, mBorderSize, mBorderSize);
  }
  if (mIcon && mIcon->isValid() && mIconFrameCount > 0) {
    const int iconWidth = mIcon->getWidth() / mIconFrameCount;
    mIcon->drawPartAt((mWidth - iconWidth) / 2 + mIconOffset.x, (mHeight - mIcon->getHeight()) / 2 + mIconOffset.y,
                      frameOffset(mIconStates, mIconFrames, iconWidth), 0, iconWidth, mIcon->getHeight());
  }
  if (mText.empty() || !mFont) return;
  const int x = (mWidth - mFont->getTextWidth(mText)) / 2;
  const int y = (mHeight - mFont->getSize()) / 2;
  if (mEnabled) {
    mFont->drawText(x, y, mText, redOf(mTextColor), greenOf(mTextColor), blueOf(mTextColor));
  } else {
    mFont->drawText(x, y, mText, kDisabledGrey, kDisabledGrey, kDisabledGrey);
  }
}

// Takes the largest of padded text, one icon frame and one skin frame; the font's height counts
// even without text.
void Button::adjustSize() {
  int width = 0;
  int height = 0;
  if (!mText.empty() && mFont) width = mFont->getTextWidth(mText) + kTextPadding;
  if (mFont) height = mFont->getSize();
  if (mIcon && mIcon->isValid() && mIconFrameCount > 0) {
    width = std::max(width, mIcon->getWidth() / mIconFrameCount);
    height = std::max(height, mIcon->getHeight());
  }
  if (mSkin && mSkin->isValid() && mSkinFrameCount > 0) {
    width = std::max(width, mSkin->getWidth() / mSkinFrameCount);
    height = std::max(height, mSkin->getHeight());
  }
  resize(width, height);
}

void Button::mousePressEvent(MouseEvent& event) {
  Object::mousePressEvent(event);
  if (!mEnabled) return;
  const bool inside = isOver(event.getX(), event.getY());
  if (inside && !mPressed) {
    event.addParticipant(this);
    mPressed = true;
    pressed(*this);
    update();
  } else if (!inside && mPressed) {
    mPressed = false;
    update();
  }
}

void Button::mouseDoubleClickEvent(MouseEvent& event) {
  Object::mouseDoubleClickEvent(event);
  mousePressEvent(event);
}

void Button::mouseMoveEvent(MouseEvent& event) {
  Object::mouseMoveEvent(event);
  const bool hover = isOver(event.getX(), event.getY());
  const bool changed = hover != mHover;
  mHover = hover;
  if (changed && (mSkinStates & (kStateHover | kStateHoverChecked))) update();
}

void Button::mouseReleaseEvent(MouseEvent& event) {
  Object::mouseReleaseEvent(event);
  if (!mPressed) return;
  event.addParticipant(this);
  // Handlers run while mPressed is still set, released before clicked, and must leave the button
  // alive because its members are used afterwards.
  released(*this);
  if (isOver(event.getX(), event.getY())) clicked(*this);
  mPressed = false;
  update();
}

}  // namespace Gui
