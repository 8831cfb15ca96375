/*
 * Shows the caller's string through a pointer, swapped under mMutex because drawEvent reads it
 * there; null selects the empty constant.
 */
#include "gui/LabelLite.h"

namespace Gui {

namespace {

const std::string kNoText;

}  // namespace

LabelLite::LabelLite(Object* parent) : LabelBase(parent), mText(&kNoText) { mName = "LabelLite"; }

void LabelLite::setText(const std::string* text) {
  std::lock_guard<std::mutex> lock(mMutex);
  mText = text ? text : &kNoText;
  update();
}

}  // namespace Gui
