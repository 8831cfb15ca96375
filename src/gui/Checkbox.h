#pragma once

#include <string>

#include "gui/RadioButton.h"

namespace Gui {

// A check box: four frames (unchecked, unused, checked, partial) with its
// text to the right. Two-state boxes toggle between unchecked and checked;
// tri-state ones step checked, partial, unchecked.
class Checkbox : public RadioButton {
 public:
  enum CheckState { Unchecked = 0, Partial = 1, Checked = 2 };

  Checkbox(Object* parent, bool tristate);
  ~Checkbox() override;

  void drawEvent() override;
  void adjustSize() override;
  void onClicked(Control& control) override;

  int getCheckState() const { return mCheckState; }
  // Neither setter signals.
  void setCheckState(int state);
  void setCheckedState(bool checked);
  int getPreferredWidth(const std::string& text) const;

 private:
  int frameWidth() const;

  bool mTristate;
  int mCheckState = Unchecked;
};

}  // namespace Gui
