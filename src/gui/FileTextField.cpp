/*
 * Checks a proposed text byte by byte and refuses it at the first byte not allowed.
 */
#include "gui/FileTextField.h"

FileTextField::FileTextField(Gui::Object* parent) : Gui::TextField(parent) {}

FileTextField::~FileTextField() = default;

bool FileTextField::acceptText(const std::string& newText) {
  for (const char c : newText) {
    // Where char is signed, the UTF-8 byte 0xC3 would be -61 and pass for a control byte.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '"' || c == '*' || c == '?' || c == '|') return false;
  }
  return true;
}
