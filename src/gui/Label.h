#pragma once

#include <string>

#include "gui/LabelBase.h"

namespace Gui {

// A label that owns its text; the text may be set from any thread.
class Label : public LabelBase {
 public:
  explicit Label(Object* parent);

  const std::string& getText() const override { return mText; }
  // Does not resize the label: the caller decides on adjustSize.
  void setText(const std::string& text);

 private:
  std::string mText;
};

}  // namespace Gui
