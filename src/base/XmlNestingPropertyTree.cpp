// The nesting boost::property_tree::read_xml reaches, measured without
// recursion by walking the text the way its parser (rapidxml, with entity
// translation and unchecked closing tags) does. The parser throws at its first
// error, so the measure stops there too.

#include <algorithm>
#include <cstdint>

#include "base/XmlNesting.h"

namespace {

constexpr size_t kTreeFail = std::string_view::npos;

bool isTreeWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Element names run to a blank, '/', '>', '?' or the end.
bool isTreeNameChar(char c) { return c != '\0' && !isTreeWhite(c) && c != '/' && c != '>' && c != '?'; }

bool isAttributeNameChar(char c) {
  return isTreeNameChar(c) && c != '!' && c != '<' && c != '=';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class PropertyTreeScan {
 public:
  // The reader hands the parser a NUL-terminated copy of the file.
  explicit PropertyTreeScan(std::string_view text) : mText(text.substr(0, text.find('\0'))) {}

  int depth();

 private:
  char at(size_t p) const { return p < mText.size() ? mText[p] : '\0'; }
  size_t skipWhite(size_t p) const {
    while (isTreeWhite(at(p))) ++p;
    return p;
  }
  size_t skipPast(size_t p, std::string_view marker) const {
    const size_t found = mText.find(marker, p);
    return found == std::string_view::npos ? kTreeFail : found + marker.size();
  }
  bool matches(size_t p, std::string_view text) const { return mText.substr(p, text.size()) == text; }

  size_t characters(size_t p, char end) const;
  size_t doctype(size_t p) const;
  size_t markup(size_t p);
  size_t startTag(size_t p);
  size_t endTag(size_t p);

  const std::string_view mText;
  int mOpen = 0;
  int mDeepest = 0;
};

// Text or an attribute value up to end (or the end of the text). Numeric
// references must close with ';' and name a Unicode code point.
size_t PropertyTreeScan::characters(size_t p, char end) const {
  while (at(p) != end && at(p) != '\0') {
    if (at(p) != '&' || at(p + 1) != '#') {
      ++p;
      continue;
    }
    // Letters a to f count as digits in decimal references too.
    const bool hex = at(p + 2) == 'x';
    uint64_t code = 0;
    const uint64_t base = hex ? 16 : 10;
    for (p += hex ? 3 : 2; hexDigit(at(p)) >= 0; ++p) code = code * base + static_cast<uint64_t>(hexDigit(at(p)));
    if (code >= 0x110000 || at(p) != ';') return kTreeFail;
    ++p;
  }
  return p;
}

// Square brackets nest inside a document type; nothing else counts there.
size_t PropertyTreeScan::doctype(size_t p) const {
  while (at(p) != '>') {
    if (at(p) == '\0') return kTreeFail;
    if (at(p++) != '[') continue;
    for (int depth = 1; depth > 0; ++p) {
      if (at(p) == '\0') return kTreeFail;
      if (at(p) == '[') ++depth;
      if (at(p) == ']') --depth;
    }
  }
  return p + 1;
}

// What follows a '<' that does not close an element.
size_t PropertyTreeScan::markup(size_t p) {
  if (at(p) == '?') return skipPast(p + 1, "?>");
  if (at(p) != '!') return startTag(p);
  if (matches(p + 1, "--")) return skipPast(p + 3, "-->");
  if (matches(p + 1, "[CDATA[")) return skipPast(p + 8, "]]>");
  if (matches(p + 1, "DOCTYPE") && isTreeWhite(at(p + 8))) return doctype(p + 9);
  const size_t end = mText.find('>', p + 1);
  return end == std::string_view::npos ? kTreeFail : end + 1;
}

// An element is open from its name on; its tag must be well-formed.
size_t PropertyTreeScan::startTag(size_t p) {
  mDeepest = std::max(mDeepest, ++mOpen);
  const size_t name = p;
  while (isTreeNameChar(at(p))) ++p;
  if (p == name) return kTreeFail;
  p = skipWhite(p);
  while (isAttributeNameChar(at(p))) {
    while (isAttributeNameChar(at(p))) ++p;
    p = skipWhite(p);
    if (at(p) != '=') return kTreeFail;
    p = skipWhite(p + 1);
    const char quote = at(p);
    if (quote != '\'' && quote != '"') return kTreeFail;
    p = characters(p + 1, quote);
    if (p == kTreeFail || at(p) != quote) return kTreeFail;
    p = skipWhite(p + 1);
  }
  if (at(p) == '>') return p + 1;
  if (at(p) != '/' || at(p + 1) != '>') return kTreeFail;
  --mOpen;
  return p + 2;
}

// Any name closes the innermost element.
size_t PropertyTreeScan::endTag(size_t p) {
  while (isTreeNameChar(at(p))) ++p;
  p = skipWhite(p);
  if (at(p) != '>') return kTreeFail;
  --mOpen;
  return p + 1;
}

int PropertyTreeScan::depth() {
  size_t p = matches(0, "\xEF\xBB\xBF") ? 3 : 0;
  while (p != kTreeFail) {
    if (mOpen == 0) {
      p = skipWhite(p);
      if (at(p) != '<') break;
      p = markup(p + 1);
    } else if (at(p) == '<') {
      p = at(p + 1) == '/' ? endTag(p + 2) : markup(p + 1);
    } else if (at(p) == '\0') {
      break;
    } else {
      p = characters(p, '<');
    }
  }
  return mDeepest;
}

}  // namespace

int XmlNesting::propertyTreeDepth(std::string_view text) { return PropertyTreeScan(text).depth(); }
