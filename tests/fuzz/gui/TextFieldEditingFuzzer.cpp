#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "gui/KeyEvent.h"
#include "gui/MultilineTextField.h"
#include "gui/TextField.h"
#include "gui/Utf8.h"

#include "support/gui/TestWindow.h"

namespace {

// Opens the fields' paste path to the fuzzer: the test window has no
// application, so no clipboard.
template <typename Field>
class Pasting : public Field {
 public:
  using Field::Field;
  using Field::insertText;
};

bool onBoundary(const std::string& text, int index) {
  if (index < 0 || static_cast<size_t>(index) > text.size()) return false;
  return static_cast<size_t>(index) == text.size() || Gui::utf8IsLeadByte(text[static_cast<size_t>(index)]);
}

void sendKey(Gui::Window& window, std::uint8_t code, bool special, std::string_view text, Gui::Modifiers modifiers) {
  Gui::KeyRecord key;
  key.code = code;
  key.special = special ? 1 : 0;
  text.copy(key.text, sizeof(key.text));  // at most that many; none from an empty view
  Gui::KeyEvent event(0, 0, key, modifiers);
  window.keyPressEvent(event);
}

// Each step: an operation byte, a modifier byte and, for typing and
// pasting, a length byte and that many bytes.
template <typename Field>
void drive(const uint8_t* data, size_t size) {
  GuiTest::TestWindow window;
  Pasting<Field> field(&window);
  field.resize(120, 60);
  field.setEditing(true);
  static constexpr std::uint8_t kSpecials[] = {Gui::Key::Backspace, Gui::Key::Delete, Gui::Key::Left,
                                               Gui::Key::Right,     Gui::Key::Up,     Gui::Key::Down,
                                               Gui::Key::Return,    Gui::Key::Tab};
  size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t operation = data[at];
    const auto modifiers = static_cast<Gui::Modifiers>(data[at + 1] & 7);
    at += 2;
    if (operation % 3 == 0) {
      sendKey(window, kSpecials[(operation / 3) % std::size(kSpecials)], true, {}, modifiers);
      continue;
    }
    const size_t length = at < size ? std::min<size_t>(data[at], size - at - 1) : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + at + 1, at < size ? length : 0);
    at += at < size ? length + 1 : 0;
    if (operation % 3 == 1) {
      sendKey(window, bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]), false, bytes.substr(0, 4), modifiers);
    } else {
      field.insertText(bytes);
    }
    // Only well-formed text gets in, so the caret and the anchor always
    // stand on character boundaries.
    const std::string text = field.getText();
    if (!onBoundary(text, field.getCaretIndex())) __builtin_trap();
    if (field.hasSelection() && !onBoundary(text, field.getAnchorIndex())) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drive<Gui::TextField>(data, size);
  drive<Gui::MultilineTextField>(data, size);
  return 0;
}
