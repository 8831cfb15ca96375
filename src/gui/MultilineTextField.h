#pragma once

#include <vector>

#include "gui/TextField.h"
#include "gui/TextWrap.h"

namespace Gui {

// Multi-line editor: the text field's editing, word-wrapped to the field's
// width, with Up and Down between lines and no scrolling (lines that do not
// fit are clipped). Return does not insert a line break; it is reported. The
// text is not read-only-able and keys stay unaccepted, so that owners see
// them too. GUI thread only.
class MultilineTextField : public TextField {
 public:
  explicit MultilineTextField(Object* parent);
  ~MultilineTextField() override;

  void mouseDoubleClickEvent(MouseEvent& event) override;
  void scrollToCaret() override {}

  void setReadOnly(bool) = delete;
  int getLineHeight() const { return mLineHeight; }
  // The lines the text wraps into at the field's present width.
  std::vector<TextLine> wrapLines() const;
  Xy<int> positionOf(size_t index) const override;
  int hitTest(const Xy<int>& point) const override;

 protected:
  void handleKey(KeyEvent& event) override;
  void drawTextLayers() override;

 private:
  void moveVertically(int dy, bool shift);
  void drawSelection() const;

  bool mWrap = true;
  int mLineHeight;
};

}  // namespace Gui
