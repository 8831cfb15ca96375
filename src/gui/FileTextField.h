#pragma once

#include <string>

#include "gui/TextField.h"

// A text field for a path: typing or pasting that would leave a control byte
// or one of " * ? | in the text is refused. '/' separates folders and passes,
// as do UTF-8 bytes and \ : < >. setText is not filtered.
class FileTextField : public Gui::TextField {
 public:
  explicit FileTextField(Gui::Object* parent);
  ~FileTextField() override;

  bool acceptText(const std::string& newText) override;
};
