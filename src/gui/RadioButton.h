#pragma once

#include <boost/signals2/signal.hpp>

#include "gui/Button.h"

namespace Gui {

// A two-frame toggle (selected first, unselected second) with its text to
// the right. A click selects it; keeping one button of a set selected is the
// owner's task.
class RadioButton : public Button {
 public:
  explicit RadioButton(Object* parent);
  ~RadioButton() override;

  void drawEvent() override;
  void adjustSize() override;
  virtual void setTextOffsetX(int offset) { mTextOffsetX = offset; }
  virtual int getTextOffsetX() const { return mTextOffsetX; }
  virtual int getTextOffsetY() const { return mTextOffsetY; }
  virtual void setTextOffsetY(int offset) { mTextOffsetY = offset; }
  virtual void onClicked(Control& control);

  bool isSelected() const { return mSelected; }
  void setSelected(bool selected, bool silent);
  Font* getLabelFont() const { return mLabelFont; }

  boost::signals2::signal<void(RadioButton*, bool)> toggled;

 protected:
  // The text of a check box or radio button: shadowed when enabled, plain
  // grey when not.
  void drawLabelText(int x, int y, uint32_t color);

  Font* mLabelFont;
  bool mSelected = false;
  int mTextOffsetX = 8;
  int mTextOffsetY = 0;
};

}  // namespace Gui
