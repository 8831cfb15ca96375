#include "gui/Label.h"

#include "gui/RedrawRequest.h"

namespace Gui {

Label::Label(Object* parent) : LabelBase(parent) { mName = "Label"; }

// Text may come from any thread: a change asks for the frame that shows it.
void Label::setText(const std::string& text) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (&text != &mText && text != mText) {
      mText = text;
      changed = true;
    }
    update();
  }
  if (changed) RedrawRequest::request();
}

}  // namespace Gui
