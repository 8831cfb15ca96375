/*
 * Turns a single-line text field into a wrapped one by overriding how indices and points map to
 * each other. positionOf and hitTest both work from wrapLines, which computes the lines anew on
 * each call, so they agree with the drawing as long as all use the same width and font. Their
 * coordinates are relative to the text: drawing adds mPadding and kTextTop.
 */
#include "gui/MultilineTextField.h"

#include <algorithm>

#include "gui/Font.h"
#include "gui/KeyEvent.h"
#include "gui/PackedColor.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr int kMinimumWrapWidth = 50;
constexpr int kLineGap = 4;
constexpr int kTextTop = 4;
constexpr int kMarkLeftInset = 3;
constexpr int kMarkRightInset = 6;

}  // namespace

// The line height is set once here: a font of size 12 gives lines of 16.
MultilineTextField::MultilineTextField(Object* parent)
    : TextField(parent), mLineHeight((mFont ? mFont->getSize() : 0) + kLineGap) {
  mClaimsInput = false;
  mShortcutsWithAlt = true;
}

MultilineTextField::~MultilineTextField() = default;

void MultilineTextField::mouseDoubleClickEvent(MouseEvent& event) { Control::mouseDoubleClickEvent(event); }

std::vector<TextLine> MultilineTextField::wrapLines() const {
  if (!mWrap || !mFont) return {{0, mText.size()}};
  // The minimum keeps very narrow fields usable: width 60 with padding 10 leaves 40, but the text
  // wraps at 50.
  return wrapText(*mFont, mText, std::max(mWidth - 2 * mPadding, kMinimumWrapWidth));
}

Xy<int> MultilineTextField::positionOf(size_t index) const {
  const std::vector<TextLine> lines = wrapLines();
  size_t line = 0;
  while (line + 1 < lines.size() && index >= lines[line + 1].start) ++line;
  const size_t start = lines[line].start;
  const int x = mFont ? mFont->getTextWidthOf(mText.data() + start, std::min(index, mText.size()) - start) : 0;
  return {x, static_cast<int>(line) * mLineHeight};
}

// Points above the text count as the first line, points below the last line as the end of the
// text.
int MultilineTextField::hitTest(const Xy<int>& point) const {
  const std::vector<TextLine> lines = wrapLines();
  const size_t line = mWrap && mLineHeight > 0 ? static_cast<size_t>(std::max(point.y, 0) / mLineHeight) : 0;
  if (line >= lines.size()) return static_cast<int>(mText.size());
  return nearestBoundary(lines[line].start, lines[line].start + lines[line].length, point.x);
}

void MultilineTextField::moveVertically(int dy, bool shift) {
  moveCaretSelecting(hitTest({mCaretPosition.x, mCaretPosition.y + dy}), shift);
}

void MultilineTextField::handleKey(KeyEvent& event) {
  const KeyRecord key = event.getKey();
  const bool shift = (event.getModifiers() & kModifierShift) != 0;
  if (key.special && key.code == Key::Up) {
    moveVertically(-mLineHeight / 2, shift);
  } else if (key.special && key.code == Key::Down) {
    moveVertically(3 * mLineHeight / 2, shift);
  } else {
    TextField::handleKey(event);
    return;
  }
  update();
}

void MultilineTextField::drawSelection() const {
  const auto [start, length] = selectionRange();
  const Xy<int> first = positionOf(start);
  const Xy<int> last = positionOf(start + length);
  const int right = mWidth - mPadding;
  const auto band = [this](int left, int bandRight, int lineY, int lines) {
    drawSelectionQuad(left, bandRight, lineY + kTextTop, lineY + kTextTop + lines * mLineHeight);
  };
  if (first.y == last.y) {
    band(first.x + mPadding, last.x + mPadding, first.y, 1);
    return;
  }
  band(first.x + mPadding, right, first.y, 1);
  // The full-width lines between the first and the last: from y 0 to y 48 at height 16 there are
  // 48 / 16 - 1 = 2.
  const int between = (last.y - first.y) / std::max(mLineHeight, 1) - 1;
  if (between > 0) band(mPadding, right, first.y + mLineHeight, between);
  band(mPadding, last.x + mPadding, last.y, 1);
}

// Selection, text and caret are painted in this order, so that the text stays readable over the
// selection. Each clip is popped only if its push took effect, which keeps the window's clip stack
// balanced.
void MultilineTextField::drawTextLayers() {
  bool clipped = pushInsetClip(kMarkLeftInset, kMarkRightInset);
  if (mEditing && mAnchorIndex.x != -1 && mAnchorIndex.x != mCaretIndex.x) drawSelection();
  if (clipped) getWindow()->popClipRect();

  if (!mText.empty() && mFont) {
    const bool textClipped = pushInsetClip(mPadding, mPadding);
    const std::vector<TextLine> lines = wrapLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string line = mText.substr(lines[i].start, lines[i].length);
      const int lineY = kTextTop + static_cast<int>(i) * mLineHeight;
      // The black copy, one pixel off, goes first as a shadow under the coloured text.
      mFont->drawText(mPadding + 1, lineY + 1, line, 0, 0, 0);
      mFont->drawText(mPadding, lineY, line, redOf(mTextColor), greenOf(mTextColor), blueOf(mTextColor));
    }
    if (textClipped) getWindow()->popClipRect();
  }

  if (mEditing && mEnabled && mAnchorIndex.x == -1) {
    clipped = pushInsetClip(kMarkLeftInset, kMarkRightInset);
    drawCaretQuad(mPadding + mCaretPosition.x, mCaretPosition.y + kTextTop, mCaretPosition.y + kTextTop + mLineHeight);
    if (clipped) getWindow()->popClipRect();
  }
}

}  // namespace Gui
