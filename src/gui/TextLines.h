#pragma once

#include <string>
#include <vector>

namespace Gui {

// The text cut at each "\n". Empty lines count, and an empty text is one
// empty line.
std::vector<std::string> splitLines(const std::string& text);
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace Gui
