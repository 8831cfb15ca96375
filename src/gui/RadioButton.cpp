/*
 * Draws a button with a selected and an unselected frame and its text, and keeps the selection in
 * mSelected. A click arrives through the clicked signal and can only select; setSelected sets
 * either state from code. Both redraw through update and report through toggled.
 */
#include "gui/RadioButton.h"

#include <algorithm>

#include "gui/Font.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

constexpr uint32_t kSelectedTextColor = 0x0097F2FF;
constexpr int kDisabledGrey = 145;
constexpr float kDisabledOpacity = 0.5f;
constexpr int kRadioTextPadding = 18;

}  // namespace

RadioButton::RadioButton(Object* parent) : Button(parent), mLabelFont(getWindow()->getDefaultFont()) {
  mName = "RadioButton";
  mSkin = getWindow()->getRadioButtonImage();
  clicked.connect([this](Control& control) { onClicked(control); });
}

RadioButton::~RadioButton() = default;

// toggled fires even when the state stays the same, and before the redraw is asked for; silent
// leaves out only the signal.
void RadioButton::setSelected(bool selected, bool silent) {
  mSelected = selected;
  if (!silent) toggled(this, selected);
  update();
}

void RadioButton::onClicked(Control&) {
  if (mSelected) return;
  mSelected = true;
  update();
  toggled(this, true);
}

void RadioButton::drawLabelText(int x, int y, uint32_t color) {
  if (mText.empty() || !mLabelFont) return;
  if (mEnabled) {
    mLabelFont->drawTextWithShadow(x, y, mText, redOf(color), greenOf(color), blueOf(color));
  } else {
    mLabelFont->drawText(x, y, mText, kDisabledGrey, kDisabledGrey, kDisabledGrey);
  }
}

void RadioButton::drawEvent() {
  if (!mSkin || !mSkin->isValid()) return;
  sefra::scoped_attrib saved(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  if (!mEnabled) {
    sefra::draw::enableAlphaBlending();
    sefra::draw::color(1.0f, 1.0f, 1.0f, kDisabledOpacity * getDrawingOpacity());
  }
  // mHover together with mPressed shows the selected frame while mSelected is still false.
  const bool lit = mSelected || (mHover && mPressed);
  // A skin 32 wide gives frames of 16: the lit one starts at column 0, the other at 16.
  const int frameWidth = mSkin->getWidth() / 2;
  const int skinHeight = mSkin->getHeight();
  mSkin->drawPartAt(0, (mHeight - skinHeight) / 2 + 1, lit ? 0 : frameWidth, 0, frameWidth, skinHeight);
  if (mLabelFont) {
    drawLabelText(frameWidth + mTextOffsetX, (mHeight - mLabelFont->getSize()) / 2 + mTextOffsetY,
                  lit ? kSelectedTextColor : mTextColor);
  }
}

void RadioButton::adjustSize() {
  const int frameWidth = mSkin && mSkin->isValid() ? mSkin->getWidth() / 2 : 0;
  const int skinHeight = mSkin && mSkin->isValid() ? mSkin->getHeight() : 0;
  const int textWidth = mLabelFont ? mLabelFont->getTextWidth(mText) : 0;
  const int fontSize = mLabelFont ? mLabelFont->getSize() : 0;
  // A text 60 wide asks for 78; without skin and font the size is 18 x 0.
  resize(std::max(textWidth + kRadioTextPadding, frameWidth), std::max(fontSize, skinHeight));
}

}  // namespace Gui
