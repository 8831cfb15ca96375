#include "gui/TextWrap.h"

#include <algorithm>

#include "gui/Font.h"
#include "gui/Utf8.h"

namespace Gui {

namespace {

// The first byte after start that a line of the width does not take, or the
// text's end when the rest fits.
size_t takeUntilFull(const Font& font, std::string_view text, size_t start, int width, bool& full) {
  int sum = 0;
  size_t index = start;
  full = false;
  while (index < text.size()) {
    const unsigned int count = utf8Length(text.data() + index, text.size() - index);
    sum += font.getTextWidthOf(text.data() + index, count);
    index += count;
    if (sum >= width) {
      full = true;
      break;
    }
  }
  return index;
}

// The last space in (start, from], counting from as well when it is inside
// the text; from itself when there is none.
size_t lastSpaceBreak(std::string_view text, size_t start, size_t from) {
  for (size_t index = std::min(from, text.size() - 1); index > start; --index) {
    if (text[index] == ' ') return index;
  }
  return from;
}

}  // namespace

std::vector<TextLine> wrapText(const Font& font, std::string_view text, int width) {
  std::vector<TextLine> lines;
  size_t start = 0;
  do {
    bool full = false;
    const size_t taken = takeUntilFull(font, text, start, width, full);
    const size_t end = full && taken < text.size() ? lastSpaceBreak(text, start, taken) : taken;
    lines.push_back({start, end - start});
    start = end;
  } while (start < text.size());
  return lines;
}

}  // namespace Gui
