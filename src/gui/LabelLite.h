#pragma once

#include <string>

#include "gui/LabelBase.h"

namespace Gui {

// A label showing a string owned elsewhere; the owner keeps it alive and
// unchanged while the label draws.
class LabelLite : public LabelBase {
 public:
  explicit LabelLite(Object* parent);

  const std::string& getText() const override { return *mText; }
  void setText(const std::string* text);

 private:
  const std::string* mText;
};

}  // namespace Gui
