/*
 * Keeps a two- or three-valued check state and draws the matching frame of a skin strip beside the
 * label. A click steps the state, asks for a redraw and then signals toggled, while the setters
 * only store and redraw.
 */
#include "gui/Checkbox.h"

#include <algorithm>

#include "gui/Font.h"
#include "gui/Png.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kFrames = 4;
constexpr int kTextGap = 8;

}  // namespace

Checkbox::Checkbox(Object* parent, bool tristate) : RadioButton(parent), mTristate(tristate) {
  mName = "Checkbox";
  mSkin = getWindow()->getCheckboxImage();
}

Checkbox::~Checkbox() = default;

// Zero without a usable skin, which leaves the preferred width to the text alone.
int Checkbox::frameWidth() const { return mSkin && mSkin->isValid() ? mSkin->getWidth() / kFrames : 0; }

void Checkbox::setCheckState(int state) {
  mCheckState = state;
  update();
}

void Checkbox::setCheckedState(bool checked) { setCheckState(checked ? Checked : Unchecked); }

int Checkbox::getPreferredWidth(const std::string& text) const {
  const int textWidth = text.empty() || !mLabelFont ? 0 : mLabelFont->getTextWidth(text) + kTextGap;
  return textWidth + frameWidth();
}

void Checkbox::onClicked(Control&) {
  if (!mTristate) {
    mCheckState = mCheckState == Checked ? Unchecked : Checked;
  } else if (mCheckState == Unchecked) {
    mCheckState = Checked;
  } else {
    mCheckState = mCheckState == Checked ? Partial : Unchecked;
  }
  update();
  // Sent after the new state is stored; Partial reports true just as Checked does.
  toggled(this, mCheckState != Unchecked);
}

void Checkbox::drawEvent() {
  if (!mSkin || !mSkin->isValid()) return;
  const int width = frameWidth();
  const int skinHeight = mSkin->getHeight();
  int frame = 0;
  // Frame numbers differ from the enum's values: Partial is 1 but draws frame 3.
  if (mCheckState == Checked) frame = 2;
  if (mCheckState == Partial) frame = 3;
  mSkin->drawPartAt(0, (mHeight - skinHeight) / 2 + 1, frame * width, 0, width, skinHeight);
  if (mLabelFont) drawLabelText(width + kTextGap, (mHeight - mLabelFont->getSize()) / 2, mTextColor);
}

void Checkbox::adjustSize() {
  const int skinHeight = mSkin && mSkin->isValid() ? mSkin->getHeight() : 0;
  const int fontSize = mLabelFont ? mLabelFont->getSize() : 0;
  resize(getPreferredWidth(mText), std::max(fontSize, skinHeight));
}

}  // namespace Gui
