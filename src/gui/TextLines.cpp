/*
 * Cuts a text at its newlines and joins lines with them again; joining what was cut restores the
 * text exactly.
 */
#include "gui/TextLines.h"

namespace Gui {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) {
      // After a final newline start equals the size, so "a\n" gives "a" and "".
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) text += '\n';
    text += lines[index];
  }
  return text;
}

}  // namespace Gui
