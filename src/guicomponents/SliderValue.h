#pragma once

#include <string>

#include "guicomponents/ValueField.h"

namespace GuiComponents {

// The value field beside a slider: frameless until the pointer rests on it or
// the user edits it, fitted to its text, and widened while edited.
class SliderValue : public ValueField {
 public:
  SliderValue(Gui::Object* parent, const std::string& displayFormat, const std::string& editFormat);
  ~SliderValue() override;

  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void setEditWidth(int width) { mEditWidth = width; }
  int getEditWidth() const { return mEditWidth; }

 protected:
  void endEditing() override;
  void updateText() override;

 private:
  int mEditWidth = 56;
};

}  // namespace GuiComponents
