/*
 * Adapts ValueField's frame and width to pointer and editing state. Each override lets ValueField
 * act first, then corrects the frame or size from the state that leaves.
 */
#include "guicomponents/SliderValue.h"

namespace GuiComponents {

SliderValue::SliderValue(Gui::Object* parent, const std::string& displayFormat, const std::string& editFormat)
    : ValueField(parent, displayFormat, editFormat) {
  mName = "Slider Value";
  setFrameVisible(false);
}

SliderValue::~SliderValue() = default;

void SliderValue::mouseMoveEvent(Gui::MouseEvent& event) {
  const bool wasOver = mPointerOver;
  ValueField::mouseMoveEvent(event);
  // Only entering or leaving changes the frame; other moves need no redraw from here.
  if (wasOver == mPointerOver) return;
  if (mPointerOver) {
    setFrameVisible(true);
  } else if (!isEditing()) {
    setFrameVisible(false);
  }
  update();
}

void SliderValue::endEditing() {
  ValueField::endEditing();
  // Leaving during an edit kept the frame, so it is removed here.
  if (!mPointerOver) setFrameVisible(false);
}

void SliderValue::updateText() {
  ValueField::updateText();
  if (isValueEditing()) {
    resize(mEditWidth, mHeight);
  } else {
    adjustSize();
  }
  mScroll.x = 0;
}

}  // namespace GuiComponents
