#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/FileDialog.h"

// A file name of any bytes: the shown text is valid for the fonts (no control
// byte, no more characters than the name has bytes), matching and the saved
// extension never fail, and joining keeps the name's bytes unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string shown = Gui::FileDialog::displayName(name);
  for (const char c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
  }
  if (shown.size() > name.size()) __builtin_trap();
  Gui::FileDialog::matchesPattern(name, "*.cube;*.3dl");
  Gui::FileDialog::matchesPattern("look.cube", name);
  const std::string extension = Gui::FileDialog::extensionToAppend(name, name, "cube");
  if (extension.size() > name.size() + 4) __builtin_trap();
  const std::string joined = Gui::FileDialog::joinPath("/folder", name);
  if (joined.compare(joined.size() - name.size(), name.size(), name) != 0) __builtin_trap();
  return 0;
}
