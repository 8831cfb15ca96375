#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Gui {

class Font;

// One wrapped line: a byte range of the text.
struct TextLine {
  size_t start = 0;
  size_t length = 0;
};

// Breaks UTF-8 text into lines of the given pixel width: a line takes
// characters until their widths reach the width (the one reaching it
// included) and then ends at the last space after its start, or right there
// when a single word fills it. A line broken at a space leaves the space to
// begin the next one. An empty text is one empty line.
std::vector<TextLine> wrapText(const Font& font, std::string_view text, int width);

}  // namespace Gui
