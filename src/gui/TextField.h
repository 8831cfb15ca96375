#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>

#include "gui/Control.h"
#include "gui/Xy.h"

namespace Gui {

class Font;
class Png;

// Single-line UTF-8 editor: a framed box that scrolls its text sideways and,
// while editing, shows a caret and a selection and takes typing, deletions,
// word moves and the clipboard. Every edit builds the whole new text and
// applies it only when acceptText agrees. getText and setText may be called
// from any thread; everything else runs on the GUI thread.
class TextField : public Control {
 public:
  explicit TextField(Object* parent);
  ~TextField() override;

  void mouseMoveEvent(MouseEvent& event) override;
  void mousePressEvent(MouseEvent& event) override;
  void mouseDoubleClickEvent(MouseEvent& event) override;
  void mouseReleaseEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void drawEvent() override;
  // Derived fields restrict input here; the new text is the complete text.
  virtual bool acceptText(const std::string& newText);

  void setText(const std::string& text);
  std::string getText() const;
  void setTextColor(uint32_t color);
  uint32_t getTextColor() const { return mTextColor; }
  // True: caret to the end and into view, the selection unchanged. No signal.
  void setEditing(bool editing);
  bool isEditing() const { return mEditing; }
  void editAll();
  void setEnabled(bool enabled);
  bool isEnabled() const { return mEnabled; }
  void setReadOnly(bool readOnly) { mReadOnly = readOnly; }
  bool isReadOnly() const { return mReadOnly; }
  void setTextVisible(bool visible) { mTextVisible = visible; }
  void setFrameVisible(bool visible) { mFrameVisible = visible; }
  void setPadding(int padding) { mPadding = padding; }
  int getPadding() const { return mPadding; }
  int getFrameHeight() const;
  void adjustSize();
  virtual void scrollToCaret();

  int getCaretIndex() const { return mCaretIndex.x; }
  int getCaretPosition() const { return mCaretPosition.x; }
  // -1 without a selection.
  int getAnchorIndex() const { return mAnchorIndex.x; }
  int getScroll() const { return mScroll.x; }
  bool hasSelection() const { return mAnchorIndex.x != -1; }

  boost::signals2::signal<void(TextField&)> mTextChanged;
  boost::signals2::signal<void(TextField&)> mEditingStarted;
  boost::signals2::signal<void(TextField&)> mEditingFinished;
  boost::signals2::signal<void(TextField&)> mReturnPressed;
  boost::signals2::signal<void(TextField&)> mEscapePressed;
  boost::signals2::signal<void(TextField&, bool)> mTabPressed;

 protected:
  // Replaces length bytes at start with insert when acceptText agrees; then
  // the selection is gone and the caret stands at start.
  bool replaceRange(size_t start, size_t length, std::string_view insert);
  void moveCaret(int index, bool keepSelection);
  // A caret move by the keys: with shift the selection grows from where the
  // caret stood, else it goes.
  void moveCaretSelecting(int index, bool shift);
  // Where the caret at that byte index stands, relative to the text's start.
  virtual Xy<int> positionOf(size_t index) const;
  // The byte index nearest to a point given relative to the text's start.
  virtual int hitTest(const Xy<int>& point) const;
  // The character boundary in [start, end) nearest to x pixels after start.
  int nearestBoundary(size_t start, size_t end, int x) const;
  // Width of the first count bytes of the text.
  int textWidthOf(size_t count) const;
  virtual void handleKey(KeyEvent& event);
  // The selection as (start, length); the empty range at the caret without one.
  std::pair<size_t, size_t> selectionRange() const;
  // Text typed or pasted by the user: valid UTF-8 without control bytes.
  virtual bool isInsertable(std::string_view text) const;
  // Replaces the selection (or the empty range at the caret) with the text
  // and puts the caret behind it; false when it was refused.
  bool insertText(std::string_view text);
  void drawSelectionQuad(int left, int right, int top, int bottom) const;
  void drawCaretQuad(int x, int top, int bottom) const;
  // Pushes the clip rectangle of the field narrowed by left and right; false,
  // pushing nothing, when the text is drawn unclipped.
  bool pushInsetClip(int left, int right) const;
  virtual void drawTextLayers();

  Png* mImage;
  Font* mFont;
  mutable boost::mutex mMutex;
  std::string mText;
  uint32_t mTextColor = 0xd7d7d7ff;
  bool mEnabled = true;
  bool mFrameVisible = true;
  int mPadding = 8;
  Xy<int> mScroll{0, 0};
  Xy<int> mCaretPosition{0, 0};
  Xy<int> mCaretIndex{0, 0};
  Xy<int> mAnchorPosition{-1, -1};
  Xy<int> mAnchorIndex{-1, -1};
  bool mEditing = false;
  bool mTextVisible = true;
  bool mClipped = true;
  bool mReadOnly = false;
  bool mSelecting = false;
  bool mHovered = false;
  // Whether key presses and the closing release are accepted and recorded.
  bool mClaimsInput = true;
  // Whether the Ctrl shortcuts also apply while Alt is held.
  bool mShortcutsWithAlt = false;

 private:
  int hitAt(const MouseEvent& event) const;
  void deleteForwards();
  // False when nothing happened (Backspace at the start).
  bool deleteBackwards(bool word);
  void moveLeft(bool shift, bool ctrl, bool alt);
  void moveRight(bool shift, bool ctrl, bool alt);
  void handleCtrlKey(char letter);
  void copySelection();
  void pasteClipboard();
  void clearSelection();
  void hoverAt(MouseEvent& event);
  bool isPressInside(int x, int y) const;
};

}  // namespace Gui
