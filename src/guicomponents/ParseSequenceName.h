#pragma once

#include <string>

namespace GuiComponents {

// Turns a sequence as the browser shows it, "A_[0001-0100].dpx", back into a
// sequence name, "A_1-100####.dpx" (one '#' per character of the first
// number). A name without a "[" ... "-" ... "]" range, or with a frame number
// too large for an int, comes back unchanged.
std::string parseSequenceName(const std::string& displayName);

}  // namespace GuiComponents
