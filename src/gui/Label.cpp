#include "gui/Label.h"

namespace Gui {

Label::Label(Object* parent) : LabelBase(parent) { mName = "Label"; }

void Label::setText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (&text != &mText) mText = text;
  update();
}

}  // namespace Gui
