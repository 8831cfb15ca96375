#pragma once

#include <cstdint>
#include <string>

namespace Gui {

// One built-in resource: a whole PNG or TrueType file in the program's
// read-only data (not owned).
struct ResourceEntry {
  std::string name;
  // "Gui::Png" or "Gui::Font".
  std::string type;
  // A font's point size in decimal; empty for an image.
  std::string argument;
  // Descriptive only.
  std::string header;
  const unsigned char* data = nullptr;
  uint32_t size = 0;
};

}  // namespace Gui
