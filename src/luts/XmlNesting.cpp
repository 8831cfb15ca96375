/*
 * Measures how deeply elements nest by a single scan from one '<' to the next, using a counter
 * instead of recursion, so deep input costs no stack here. Markup that opens no element is skipped
 * whole, and start and end tags move the counter, whose highest value is the result. Tag names are
 * not compared, so badly matched tags are still counted.
 */
#include "luts/XmlNesting.h"

#include <algorithm>

#include "luts/WholeFile.h"

namespace {

// The position after the end marker at or after from; the text's end when
// the marker is missing.
size_t skipPast(std::string_view text, size_t from, std::string_view marker) {
  const size_t found = text.find(marker, from);
  return found == std::string_view::npos ? text.size() : found + marker.size();
}

bool startsAt(std::string_view text, size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

}  // namespace

int XmlNesting::depth(std::string_view text) {
  int current = 0;
  int deepest = 0;
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    if (startsAt(text, at, "<!--")) {
      at = skipPast(text, at + 4, "-->");
    } else if (startsAt(text, at, "<![CDATA[")) {
      at = skipPast(text, at + 9, "]]>");
    } else if (startsAt(text, at, "<!") || startsAt(text, at, "<?")) {
      at = skipPast(text, at + 2, ">");
    } else if (startsAt(text, at, "</")) {
      // Surplus end tags stop at 0; a negative count would hide the same number of later levels.
      current = std::max(current - 1, 0);
      at = skipPast(text, at + 2, ">");
    } else {
      // An opening tag up to its '>' outside quoted attribute values.
      char quote = '\0';
      // A '>' inside quotes does not end the tag, and a quote of the other kind inside a value
      // does not close it.
      size_t end = at + 1;
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (quote != '\0') {
          if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      // An outer tag around a self-closing one gives 1: the inner tag ends in '/' and leaves
      // current alone. A tag cut off by the text's end counts as opened.
      if (end >= text.size() || text[end - 1] != '/') deepest = std::max(deepest, ++current);
      at = end + 1;
    }
    if (at >= text.size()) break;
  }
  return deepest;
}

bool XmlNesting::isShallowFile(const std::string& path) {
  std::string content;
  int64_t length = 0;
  if (WholeFile::load(path, true, content, length) != WholeFile::Loaded) return true;
  return isShallow(content);
}
