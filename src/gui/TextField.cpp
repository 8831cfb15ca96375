/*
 * Turns mouse and key events into edits of one text. The caret and the anchor are kept as byte
 * indices and, beside them, as pixel positions, which are what the drawing reads. Mouse events
 * reach an index through hitAt, keys reach a move, a deletion or an insertion through handleKey,
 * and both set the caret with moveCaret. Edits by the user go through replaceRange. The selection
 * lies between anchor and caret in either order, and an anchor index of -1 means there is none.
 * mScroll is subtracted when the text is drawn and added back when a click is mapped to it.
 */
#include "gui/TextField.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gui/Application.h"
#include "gui/Font.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/PackedColor.h"
#include "gui/Png.h"
#include "gui/Utf8.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedMatrix.h"

namespace Gui {

namespace {

constexpr int kFrameBorder = 6;
constexpr int kClipRightInset = 6;
constexpr int kPressInset = 3;
constexpr int kMarkInset = 4;
constexpr int kCursorArrow = 0;
constexpr int kCursorIBeam = 2;

// Bytes 9 to 13 and the space; bytes of multi-byte characters never are.
bool isBlank(char byte) { return (byte >= 9 && byte <= 13) || byte == ' '; }

// Skips blanks backwards, then the word before them.
size_t previousWordStart(const std::string& text, size_t index) {
  while (index > 0 && isBlank(text[index - 1])) --index;
  while (index > 0 && !isBlank(text[index - 1])) --index;
  // In "ab cd " from index 6 the first loop stops at 5 and the second at 3, where "cd" begins.
  return index;
}

size_t nextWordEnd(const std::string& text, size_t index) {
  while (index < text.size() && isBlank(text[index])) ++index;
  while (index < text.size() && !isBlank(text[index])) ++index;
  return index;
}

size_t previousCharacter(const std::string& text, size_t index) {
  unsigned int count = 1;
  utf8Previous(text.data(), index, count);
  // The step is capped at index, so the unsigned result cannot wrap below 0.
  return index - std::min<size_t>(count, index);
}

size_t nextCharacter(const std::string& text, size_t index) {
  return std::min(text.size(), index + utf8Length(text.data() + index, text.size() - index));
}

}  // namespace

// Image and font come from the window and are not deleted here. Both are tested before use:
// without a font each width is 0, without an image the frame height is.
TextField::TextField(Object* parent)
    : Control(parent, -1), mImage(getWindow()->getTextFieldImage()), mFont(getWindow()->getDefaultFont()) {
  mName = "Text Field";
}

TextField::~TextField() = default;

// The base class takes any text. replaceRange asks here before it changes anything, while setText
// stores its text without asking.
bool TextField::acceptText(const std::string& newText) {
  (void)newText;
  return true;
}

void TextField::setText(const std::string& text) {
  {
    // The lock ends before the signal goes out: a listener that calls getText would otherwise
    // block on a mutex its own thread holds.
    boost::mutex::scoped_lock lock(mMutex);
    mText = text;
  }
  clearSelection();
  mCaretIndex.x = 0;
  mCaretPosition.x = 0;
  mScroll.x = 0;
  mTextChanged(*this);
  update();
}

std::string TextField::getText() const {
  boost::mutex::scoped_lock lock(mMutex);
  return mText;
}

void TextField::setTextColor(uint32_t color) {
  mTextColor = color;
  update();
}

void TextField::setEditing(bool editing) {
  mEditing = editing;
  if (!editing) return;
  mCaretIndex.x = static_cast<int>(mText.size());
  mCaretPosition = positionOf(mText.size());
  scrollToCaret();
}

// Selects everything, anchor at 0 and caret at the end. In an empty text the two meet, and
// moveCaret drops the anchor again.
void TextField::editAll() {
  mAnchorIndex.x = 0;
  mAnchorPosition.x = 0;
  moveCaret(static_cast<int>(mText.size()), true);
  mEditing = true;
  mEditingStarted(*this);
  update();
}

void TextField::setEnabled(bool enabled) {
  // Editing ends before mEnabled changes, so listeners of mEditingFinished still see an enabled
  // field, but one no longer editing.
  if (!enabled && mEditing) {
    mEditing = false;
    mEditingFinished(*this);
  }
  mEnabled = enabled;
  if (!enabled) mScroll.x = 0;
  update();
}

int TextField::getFrameHeight() const { return mImage ? mImage->getHeight() : 0; }

void TextField::adjustSize() { resize(textWidthOf(mText.size()) + 2 * mPadding, getFrameHeight()); }

// Scrolls just far enough to show the caret. With width 100 and padding 8, 84 pixels are visible:
// from scroll 0, a caret at 100 gives scroll 16, and a later move to 10 gives scroll 10. A caret
// already in view changes nothing.
void TextField::scrollToCaret() {
  const int visible = mWidth - 2 * mPadding;
  if (mCaretPosition.x < mScroll.x) {
    mScroll.x = mCaretPosition.x;
  } else if (mCaretPosition.x - mScroll.x > visible) {
    mScroll.x = mCaretPosition.x - visible;
  }
}

int TextField::textWidthOf(size_t count) const {
  if (!mFont) return 0;
  return mFont->getTextWidthOf(mText.data(), std::min(count, mText.size()));
}

// Anchor 7 with caret 3 gives (3, 4), and anchor 2 with caret 5 gives (2, 3), so callers need not
// care which way the selection was made.
std::pair<size_t, size_t> TextField::selectionRange() const {
  const auto caret = static_cast<size_t>(mCaretIndex.x);
  if (mAnchorIndex.x == -1) return {caret, 0};
  const auto anchor = static_cast<size_t>(mAnchorIndex.x);
  return {std::min(anchor, caret), anchor > caret ? anchor - caret : caret - anchor};
}

void TextField::clearSelection() {
  mAnchorIndex.x = -1;
  mAnchorPosition.x = -1;
}

// Both numbers are clamped to the text, so a range past its end shrinks instead of failing. Start
// 1 and length 2 in "hello" with "a" inserted gives "halo". A refusal leaves text, caret and
// selection as they were. The signal goes out last, unlocked and with the caret already valid for
// the new text.
bool TextField::replaceRange(size_t start, size_t length, std::string_view insert) {
  start = std::min(start, mText.size());
  length = std::min(length, mText.size() - start);
  std::string newText;
  newText.reserve(mText.size() - length + insert.size());
  newText.append(mText, 0, start).append(insert).append(mText, start + length);
  if (!acceptText(newText)) return false;
  {
    boost::mutex::scoped_lock lock(mMutex);
    mText = std::move(newText);
  }
  moveCaret(static_cast<int>(start), false);
  mTextChanged(*this);
  return true;
}

// Clamps the index and measures its pixel position, so the two stay in step. An anchor the caret
// lands on is dropped, because an empty selection would count as one in hasSelection and hide the
// caret.
void TextField::moveCaret(int index, bool keepSelection) {
  if (!keepSelection) clearSelection();
  mCaretIndex.x = std::clamp(index, 0, static_cast<int>(mText.size()));
  mCaretPosition = positionOf(static_cast<size_t>(mCaretIndex.x));
  if (mAnchorIndex.x == mCaretIndex.x) clearSelection();
}

Xy<int> TextField::positionOf(size_t index) const { return {textWidthOf(index), 0}; }

int TextField::hitTest(const Xy<int>& point) const { return nearestBoundary(0, mText.size(), point.x); }

// Walks the characters and stops at the first whose middle lies right of x. With two characters 10
// pixels wide, x 14 passes the first (14 is not below 5) and stops before the second (14 is below
// 15), giving the boundary between them; x 15 gives the end. A character with a negative code
// counts as 0 wide, and the walk does not stop before it.
int TextField::nearestBoundary(size_t start, size_t end, int x) const {
  int sum = 0;
  size_t index = start;
  while (index < end) {
    unsigned int count = 1;
    const int code = utf8Next(mText.data() + index, end - index, count);
    const int width = code < 0 || !mFont ? 0 : mFont->getTextWidthOf(mText.data() + index, count);
    if (code >= 0 && x < sum + width / 2) break;
    sum += width;
    index += count;
  }
  return static_cast<int>(std::min(index, end));
}

// Maps to text coordinates: local x 20 with scroll 30 and padding 8 becomes 42. The base hitTest
// ignores y.
int TextField::hitAt(const MouseEvent& event) const {
  return hitTest({mScroll.x + mapToLocalX(event.getX()) - mPadding, mapToLocalY(event.getY()) - kMarkInset});
}

// One control byte, such as a newline in a pasted text, refuses the whole text; nothing is
// filtered out.
bool TextField::isInsertable(std::string_view text) const {
  size_t index = 0;
  while (index < text.size()) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte < 0x20 || byte == 0x7F) return false;
    unsigned int count = 1;
    const int code = utf8Next(text.data() + index, text.size() - index, count);
    // Characters beyond U+FFFF step over whole with -1; a bad byte steps one.
    if (code < 0 && count == 1) return false;
    index += count;
  }
  return true;
}

bool TextField::insertText(std::string_view text) {
  // An empty text must stop here, since replaceRange would take it as a deletion of the selection.
  if (text.empty() || !isInsertable(text)) return false;
  const auto [start, length] = selectionRange();
  if (!replaceRange(start, length, text)) return false;
  // replaceRange left the caret at start, and listeners of mTextChanged saw it there. Only now
  // does it move behind the inserted bytes.
  moveCaret(static_cast<int>(start + text.size()), false);
  return true;
}

bool TextField::isPressInside(int x, int y) const {
  const int localX = mapToLocalX(x);
  const int localY = mapToLocalY(y);
  return localX >= kPressInset && localY >= kPressInset && localX < mWidth && localY < mHeight;
}

void TextField::hoverAt(MouseEvent& event) {
  Window* window = getWindow();
  const bool inside = isInsideObject(this, event.getX(), event.getY());
  if (inside && mEnabled) {
    if (window->getCursorShape() != kCursorIBeam) window->setCursorShape(kCursorIBeam);
    event.addParticipant(this);
  } else if (mHovered && window->getCursorShape() == kCursorIBeam && !event.hasParticipants()) {
    // The arrow comes back only when this field was hovered before and no other object has claimed
    // the event, so a neighbour's cursor is left alone. mHovered is updated last because this test
    // needs its old value.
    window->setCursorShape(kCursorArrow);
  }
  mHovered = inside && mEnabled;
}

void TextField::mouseMoveEvent(MouseEvent& event) {
  Control::mouseMoveEvent(event);
  hoverAt(event);
  if (!mSelecting || event.getButton() != kButtonLeft) return;
  moveCaret(hitAt(event), true);
  scrollToCaret();
  update();
}

void TextField::mousePressEvent(MouseEvent& event) {
  Control::mousePressEvent(event);
  if (!mEnabled) return;
  mSelecting = isPressInside(event.getX(), event.getY());
  if (mSelecting) {
    event.addParticipant(this);
    const bool shift = (getWindow()->getKeyboardModifiers() & kModifierShift) != 0;
    if (!shift) clearSelection();
    moveCaret(hitAt(event), true);
    if (!shift) {
      // Set after moveCaret, which would drop an anchor equal to the caret. The release calls
      // moveCaret again, so a plain click ends without a selection.
      mAnchorIndex.x = mCaretIndex.x;
      mAnchorPosition.x = mCaretPosition.x;
    }
    mEditing = true;
    update();
  } else if (mEditing) {
    event.addParticipant(this);
    mEditing = false;
    mEditingFinished(*this);
    update();
  }
}

void TextField::mouseDoubleClickEvent(MouseEvent& event) {
  Control::mouseDoubleClickEvent(event);
  if (!mEnabled || !isInsideObject(this, event.getX(), event.getY())) return;
  mAnchorIndex.x = 0;
  mAnchorPosition.x = 0;
  moveCaret(static_cast<int>(mText.size()), true);
}

void TextField::mouseReleaseEvent(MouseEvent& event) {
  Control::mouseReleaseEvent(event);
  if (!mEnabled || !mSelecting) return;
  mEditingStarted(*this);
  event.addParticipant(this);
  if (mClaimsInput) event.accept();
  moveCaret(hitAt(event), true);
  mEditing = true;
  mSelecting = false;
  scrollToCaret();
  update();
}

void TextField::keyPressEvent(KeyEvent& event) {
  Control::keyPressEvent(event);
  if (!mEnabled || !mEditing) return;
  if (mClaimsInput) {
    event.addParticipant(this);
    event.accept();
  }
  handleKey(event);
}

void TextField::handleKey(KeyEvent& event) {
  const KeyRecord key = event.getKey();
  const Modifiers modifiers = event.getModifiers();
  const bool shift = (modifiers & kModifierShift) != 0;
  const bool ctrl = (modifiers & kModifierCtrl) != 0;
  const bool alt = (modifiers & kModifierAlt) != 0;
  if (key.special) {
    switch (key.code) {
      case Key::Return:
        mReturnPressed(*this);
        update();
        return;
      case Key::Escape:
        mEscapePressed(*this);
        update();
        return;
      case Key::Tab:
        mTabPressed(*this, shift);
        update();
        return;
      case Key::Delete:
        deleteForwards();
        break;
      case Key::Backspace:
        if (!deleteBackwards(alt)) return;
        break;
      case Key::Left:
        moveLeft(shift, ctrl, alt);
        break;
      case Key::Right:
        moveRight(shift, ctrl, alt);
        break;
      default:
        break;
    }
  } else if (ctrl && (!alt || mShortcutsWithAlt)) {
    // The key mapper gives upper case under Shift: compare either case.
    handleCtrlKey(static_cast<char>(std::tolower(static_cast<unsigned char>(key.text[0]))));
  } else if (!mReadOnly) {
    // The length is bounded by the array, so a key text that fills it needs no terminating zero.
    insertText(std::string_view(key.text, strnlen(key.text, sizeof(key.text))));
  }
  scrollToCaret();
  update();
}

void TextField::deleteForwards() {
  if (mReadOnly) return;
  const auto [start, length] = selectionRange();
  if (length > 0) {
    replaceRange(start, length, {});
  } else if (start < mText.size()) {
    replaceRange(start, nextCharacter(mText, start) - start, {});
  }
}

bool TextField::deleteBackwards(bool word) {
  if (mReadOnly) return true;
  const auto [start, length] = selectionRange();
  if (length > 0) {
    replaceRange(start, length, {});
    return true;
  }
  if (start == 0) return false;
  const size_t from = word ? previousWordStart(mText, start) : previousCharacter(mText, start);
  replaceRange(from, start - from, {});
  return true;
}

void TextField::moveCaretSelecting(int index, bool shift) {
  // Only the first shifted move sets the anchor. From caret 4, Shift+Right gives anchor 4 and
  // caret 5; Shift+Left then meets the anchor, and the selection ends.
  if (shift && mAnchorIndex.x == -1) {
    mAnchorIndex.x = mCaretIndex.x;
    mAnchorPosition.x = mCaretPosition.x;
  }
  moveCaret(index, shift);
}

void TextField::moveLeft(bool shift, bool ctrl, bool alt) {
  const auto caret = static_cast<size_t>(mCaretIndex.x);
  size_t target = caret;
  if (ctrl) {
    target = 0;
  } else if (alt) {
    target = previousWordStart(mText, caret);
  } else if (mAnchorIndex.x == -1 || shift) {
    target = previousCharacter(mText, caret);
  } else {
    // A plain Left only collapses the selection to its start, without a further step; moveRight
    // collapses it to its end.
    target = selectionRange().first;
  }
  moveCaretSelecting(static_cast<int>(target), shift);
}

void TextField::moveRight(bool shift, bool ctrl, bool alt) {
  const auto caret = static_cast<size_t>(mCaretIndex.x);
  size_t target = caret;
  if (ctrl) {
    target = mText.size();
  } else if (alt) {
    target = nextWordEnd(mText, caret);
  } else if (mAnchorIndex.x == -1 || shift) {
    target = nextCharacter(mText, caret);
  } else {
    const auto [start, length] = selectionRange();
    target = start + length;
  }
  moveCaretSelecting(static_cast<int>(target), shift);
}

void TextField::handleCtrlKey(char letter) {
  switch (letter) {
    case 'a':
      mAnchorIndex.x = 0;
      mAnchorPosition.x = 0;
      moveCaret(static_cast<int>(mText.size()), true);
      break;
    case 'c':
      copySelection();
      break;
    case 'x':
      // Copying comes first because the deletion removes the bytes. A read-only field still
      // copies, but keeps its text.
      copySelection();
      if (!mReadOnly && mAnchorIndex.x != -1) {
        const auto [start, length] = selectionRange();
        replaceRange(start, length, {});
      }
      break;
    case 'v':
      if (!mReadOnly) pasteClipboard();
      break;
    default:
      break;
  }
}

void TextField::copySelection() {
  const auto [start, length] = selectionRange();
  Application* application = getApplication();
  if (length == 0 || !application) return;
  application->setClipboardText(mText.substr(start, length));
}

void TextField::pasteClipboard() {
  Application* application = getApplication();
  std::string text;
  if (!application || !application->getClipboardText(text)) return;
  insertText(text);
}

void TextField::drawSelectionQuad(int left, int right, int top, int bottom) const {
  sefra::draw::color(0.0f, 90.0f / 255.0f, 144.0f / 255.0f, getDrawingOpacity());
  sefra::draw::quad(left, top, right, bottom);
}

void TextField::drawCaretQuad(int x, int top, int bottom) const {
  sefra::draw::color(static_cast<float>(redOf(mTextColor)) / 255.0f, static_cast<float>(greenOf(mTextColor)) / 255.0f,
                     static_cast<float>(blueOf(mTextColor)) / 255.0f, getDrawingOpacity());
  sefra::draw::quad(x - 1, top, x + 1, bottom);
}

bool TextField::pushInsetClip(int left, int right) const {
  // The result tells the caller whether a popClipRect is due. Insets wider than the field give
  // width 0, not a negative one.
  if (!mClipped) return false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  getWindowRect(x, y, width, height);
  getWindow()->pushClipRect(x + left, y, std::max(0, width - left - right), height);
  return true;
}

void TextField::drawEvent() {
  if (mFrameVisible && mImage && mImage->isValid()) {
    mImage->drawNinePatch(0, 0, mWidth, mHeight, 0, 0, mImage->getWidth(), mImage->getHeight(), kFrameBorder,
                          kFrameBorder, kFrameBorder, kFrameBorder);
  }
  if (!mTextVisible) return;
  sefra::scoped_attrib attributes(sefra::kAttribColorBuffer | sefra::kAttribCurrent);
  sefra::scoped_matrix matrix;
  // Comes after the frame is drawn, so the text, the selection and the caret scroll while the
  // frame stays put.
  sefra::draw::translate(static_cast<float>(-mScroll.x), 0.0f);
  drawTextLayers();
}

void TextField::drawTextLayers() {
  const bool clipped = pushInsetClip(0, kClipRightInset);
  const int top = kMarkInset;
  const int bottom = mHeight - kMarkInset;
  if (mEditing && mAnchorIndex.x != -1 && mAnchorIndex.x != mCaretIndex.x) {
    drawSelectionQuad(mPadding + std::min(mAnchorPosition.x, mCaretPosition.x),
                      mPadding + std::max(mAnchorPosition.x, mCaretPosition.x), top, bottom);
  }
  if (!mText.empty() && mFont) {
    const int textY = (mHeight - mFont->getSize()) / 2;
    // The black copy goes first, one pixel right of and below the coloured one, and shows as its
    // shadow.
    mFont->drawText(mPadding + 1, textY, mText, 0, 0, 0);
    mFont->drawText(mPadding, textY - 1, mText, redOf(mTextColor), greenOf(mTextColor), blueOf(mTextColor));
  }
  // The caret is left out while an anchor is set, when the selection marks the place instead.
  if (mEditing && mEnabled && mAnchorIndex.x == -1) drawCaretQuad(mPadding + mCaretPosition.x, top, bottom);
  if (clipped) getWindow()->popClipRect();
}

}  // namespace Gui
