// The nesting TinyXML 2.6 builds, measured without recursion by walking the
// text the way its parser does, step for step. Where the parser fails it stops
// for good (every failure propagates to the document), so the measure stops
// there too.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/XmlNesting.h"

namespace {

constexpr size_t kFail = std::string_view::npos;

enum class Encoding { Unknown, Utf8, Legacy };
enum class Node { None, Declaration, Comment, CData, Unknown, Element };
enum class Tag { Failed, Empty, Open };

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The parser takes every byte from 127 up as a letter of some script.
bool isAlpha(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isNameChar(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The bytes the parser takes as one character after a UTF-8 lead byte.
int utf8Length(char lead) {
  const auto u = static_cast<unsigned char>(lead);
  if (u >= 0xC2 && u <= 0xDF) return 2;
  if (u >= 0xE0 && u <= 0xEF) return 3;
  if (u >= 0xF0 && u <= 0xF4) return 4;
  return 1;
}

// No encoding, or one whose name starts with "UTF-8" or "UTF8" in any case.
bool namesUtf8(std::string_view name) {
  auto startsWith = [&](std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (lower(name[i]) != prefix[i]) return false;
    return true;
  };
  return name.empty() || startsWith("utf-8") || startsWith("utf8");
}

bool isByteOrderMark(std::string_view bytes) {
  return bytes == "\xEF\xBB\xBF" || bytes == "\xEF\xBF\xBE" || bytes == "\xEF\xBF\xBF";
}

class TinyXmlScan {
 public:
  // The parser reads a C string: it ends at the first NUL.
  TinyXmlScan(std::string_view text, int64_t mostItems)
      : mText(text.substr(0, text.find('\0'))), mMostItems(mostItems) {}

  XmlNesting::TinyXmlShape shape();

 private:
  // Past the caller's bound the walk stops as at a failure of the parser.
  bool pastTheBound() const { return mNodes + mAttributeCount > mMostItems; }
  char at(size_t p) const { return p < mText.size() ? mText[p] : '\0'; }
  // The parser's "p && *p".
  bool more(size_t p) const { return at(p) != '\0'; }
  bool startsWith(size_t p, std::string_view tag, bool ignoreCase = false) const;

  size_t skipWhiteSpace(size_t p) const;
  size_t character(size_t p, std::string* out);
  size_t entity(size_t p, std::string* out) const;
  size_t readText(size_t p, std::string* out, bool trim, std::string_view end);
  size_t readName(size_t p) const;
  size_t attribute(size_t p, std::string_view* name, std::string* value);

  Node identify(size_t p) const;
  size_t declaration(size_t p);
  size_t comment(size_t p) const;
  size_t unknown(size_t p) const;
  size_t cdata(size_t p);
  size_t text(size_t p);
  size_t leaf(Node kind, size_t p);
  Tag startTag(size_t& p);
  size_t endTag(size_t p);
  size_t element(size_t p);

  const std::string_view mText;
  const int64_t mMostItems;
  Encoding mEncoding = Encoding::Unknown;
  std::string mDeclaredEncoding;
  std::vector<std::string_view> mOpen;
  std::vector<std::string_view> mAttributes;
  int mDeepest = 0;
  int64_t mNodes = 0;
  int64_t mAttributeCount = 0;
  bool mOverrun = false;
};

bool TinyXmlScan::startsWith(size_t p, std::string_view tag, bool ignoreCase) const {
  if (!more(p)) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    const char c = at(p + i);
    if (c == '\0' || (ignoreCase ? lower(c) != lower(tag[i]) : c != tag[i])) return false;
  }
  return true;
}

// Fails on an empty rest; in UTF-8 byte-order marks count as blanks.
size_t TinyXmlScan::skipWhiteSpace(size_t p) const {
  if (!more(p)) return kFail;
  while (more(p)) {
    if (mEncoding == Encoding::Utf8 && p + 3 <= mText.size() && isByteOrderMark(mText.substr(p, 3))) {
      p += 3;
    } else if (isWhite(at(p))) {
      ++p;
    } else {
      break;
    }
  }
  return p;
}

// One character: in UTF-8 as many bytes as the lead byte announces, whatever
// they are (a '<' among them is swallowed); '&' starts an entity.
size_t TinyXmlScan::character(size_t p, std::string* out) {
  const int length = mEncoding == Encoding::Utf8 ? utf8Length(at(p)) : 1;
  if (length == 1) {
    if (at(p) == '&') return entity(p, out);
    if (out != nullptr) *out += at(p);
    return p + 1;
  }
  for (int i = 1; i < length; ++i) {
    // The parser would step over the end of its text and read what follows.
    if (at(p + i) == '\0') {
      mOverrun = true;
      return kFail;
    }
  }
  if (out != nullptr) out->append(mText.substr(p, static_cast<size_t>(length)));
  return p + static_cast<size_t>(length);
}

// A numeric reference runs to the next ';' and is taken when everything between
// the last 'x' (or '#') and that ';' is a digit, so it can span a '<'.
size_t TinyXmlScan::entity(size_t p, std::string* out) const {
  if (at(p + 1) == '#' && more(p + 2)) {
    const bool hex = at(p + 2) == 'x';
    if (hex && !more(p + 3)) return kFail;
    const size_t semicolon = mText.find(';', hex ? p + 3 : p + 2);
    if (semicolon == std::string_view::npos) return kFail;
    uint64_t code = 0;
    uint32_t scale = 1;
    for (size_t q = semicolon - 1; at(q) != (hex ? 'x' : '#'); --q) {
      const char c = at(q);
      uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return kFail;
      }
      code += scale * digit;
      scale *= hex ? 16 : 10;
    }
    // Only the encoding named by a declaration is ever read back, and only
    // before any encoding is known: one byte then.
    if (out != nullptr) *out += static_cast<char>(code);
    return semicolon + 1;
  }
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& [name, value] : kNamed) {
    if (mText.substr(p, name.size()) == name) {
      if (out != nullptr) *out += value;
      return p + name.size();
    }
  }
  // An unknown reference: the '&' is dropped.
  return p + 1;
}

size_t TinyXmlScan::readText(size_t p, std::string* out, bool trim, std::string_view end) {
  if (!trim) {
    while (more(p) && !startsWith(p, end)) p = character(p, out);
  } else {
    bool blank = false;
    p = skipWhiteSpace(p);
    while (more(p) && !startsWith(p, end)) {
      if (isWhite(at(p))) {
        blank = true;
        ++p;
      } else {
        if (blank && out != nullptr) *out += ' ';
        blank = false;
        p = character(p, out);
      }
    }
  }
  if (more(p)) p += end.size();
  return more(p) ? p : kFail;
}

size_t TinyXmlScan::readName(size_t p) const {
  if (!more(p) || !(isAlpha(at(p)) || at(p) == '_')) return kFail;
  while (more(p) && isNameChar(at(p))) ++p;
  return p;
}

size_t TinyXmlScan::attribute(size_t p, std::string_view* name, std::string* value) {
  p = skipWhiteSpace(p);
  if (!more(p)) return kFail;
  const size_t start = p;
  p = readName(p);
  if (!more(p)) return kFail;
  if (name != nullptr) *name = mText.substr(start, p - start);
  p = skipWhiteSpace(p);
  if (!more(p) || at(p) != '=') return kFail;
  p = skipWhiteSpace(p + 1);
  if (!more(p)) return kFail;
  if (value != nullptr) value->clear();
  const char quote = at(p);
  if (quote == '\'' || quote == '"') return readText(p + 1, value, false, std::string_view(&mText[p], 1));
  // Unquoted values run to a blank, '/' or '>'; a quote in them is an error.
  for (; more(p) && !isWhite(at(p)) && at(p) != '/' && at(p) != '>'; ++p) {
    if (at(p) == '\'' || at(p) == '"') return kFail;
    if (value != nullptr) *value += at(p);
  }
  return p;
}

Node TinyXmlScan::identify(size_t p) const {
  p = skipWhiteSpace(p);
  if (!more(p) || at(p) != '<') return Node::None;
  if (startsWith(p, "<?xml", true)) return Node::Declaration;
  if (startsWith(p, "<!--")) return Node::Comment;
  if (startsWith(p, "<![CDATA[")) return Node::CData;
  if (startsWith(p, "<!")) return Node::Unknown;
  if (isAlpha(at(p + 1)) || at(p + 1) == '_') return Node::Element;
  return Node::Unknown;
}

// Ends at the first '>' outside the values of version, encoding and
// standalone, which are read as attributes, quotes and all.
size_t TinyXmlScan::declaration(size_t p) {
  p = skipWhiteSpace(p);
  if (!more(p) || !startsWith(p, "<?xml", true)) return kFail;
  p += 5;
  mDeclaredEncoding.clear();
  while (more(p)) {
    if (at(p) == '>') return p + 1;
    p = skipWhiteSpace(p);
    if (startsWith(p, "version", true) || startsWith(p, "standalone", true)) {
      p = attribute(p, nullptr, nullptr);
    } else if (startsWith(p, "encoding", true)) {
      p = attribute(p, nullptr, &mDeclaredEncoding);
    } else {
      while (more(p) && at(p) != '>' && !isWhite(at(p))) ++p;
    }
  }
  return kFail;
}

size_t TinyXmlScan::comment(size_t p) const {
  p = skipWhiteSpace(p);
  if (!startsWith(p, "<!--")) return kFail;
  for (p += 4; more(p) && !startsWith(p, "-->"); ++p) {
  }
  return more(p) ? p + 3 : p;
}

// Anything else in angle brackets ends at the first '>', quotes or not.
size_t TinyXmlScan::unknown(size_t p) const {
  p = skipWhiteSpace(p);
  if (!more(p) || at(p) != '<') return kFail;
  for (++p; more(p) && at(p) != '>'; ++p) {
  }
  return at(p) == '>' ? p + 1 : p;
}

size_t TinyXmlScan::cdata(size_t p) {
  if (!startsWith(p, "<![CDATA[")) return kFail;
  for (p += 9; more(p) && !startsWith(p, "]]>"); ++p) {
  }
  return readText(p, nullptr, false, "]]>");
}

// Text runs to the next '<' read as a character of its own.
size_t TinyXmlScan::text(size_t p) {
  ++mNodes;
  if (pastTheBound()) return kFail;
  p = readText(p, nullptr, true, "<");
  return more(p) ? p - 1 : kFail;
}

size_t TinyXmlScan::leaf(Node kind, size_t p) {
  ++mNodes;
  if (pastTheBound()) return kFail;
  switch (kind) {
    case Node::Declaration:
      return declaration(p);
    case Node::Comment:
      return comment(p);
    case Node::CData:
      return cdata(p);
    default:
      return unknown(p);
  }
}

// The element exists, one level below the open ones, from its '<' on, also
// when its tag then fails.
Tag TinyXmlScan::startTag(size_t& p) {
  ++mNodes;
  mDeepest = std::max(mDeepest, static_cast<int>(mOpen.size()) + 1);
  if (pastTheBound()) return Tag::Failed;
  p = skipWhiteSpace(p);
  if (!more(p) || at(p) != '<') return Tag::Failed;
  const size_t start = skipWhiteSpace(p + 1);
  p = readName(start);
  if (!more(p)) return Tag::Failed;
  const std::string_view name = mText.substr(start, p - start);
  mAttributes.clear();
  while (more(p)) {
    p = skipWhiteSpace(p);
    if (!more(p)) return Tag::Failed;
    if (at(p) == '/') {
      if (at(p + 1) != '>') return Tag::Failed;
      p += 2;
      return Tag::Empty;
    }
    if (at(p) == '>') {
      ++p;
      mOpen.push_back(name);
      return Tag::Open;
    }
    std::string_view attributeName;
    ++mAttributeCount;
    if (pastTheBound()) return Tag::Failed;
    p = attribute(p, &attributeName, nullptr);
    if (!more(p)) return Tag::Failed;
    if (std::find(mAttributes.begin(), mAttributes.end(), attributeName) != mAttributes.end()) return Tag::Failed;
    mAttributes.push_back(attributeName);
  }
  return Tag::Failed;
}

// Only the innermost element's own name closes it.
size_t TinyXmlScan::endTag(size_t p) {
  if (!more(p)) return kFail;
  const std::string_view name = mOpen.back();
  if (!startsWith(p, "</") || mText.substr(p + 2, name.size()) != name) return kFail;
  p = skipWhiteSpace(p + 2 + name.size());
  if (!more(p) || at(p) != '>') return kFail;
  mOpen.pop_back();
  return p + 1;
}

// The parser recurses into each child; this loop keeps the open elements on a
// stack of its own instead.
size_t TinyXmlScan::element(size_t p) {
  const size_t outer = mOpen.size();
  Tag tag = startTag(p);
  if (tag != Tag::Open) return tag == Tag::Empty ? p : kFail;
  for (;;) {
    bool child = false;
    p = skipWhiteSpace(p);
    while (more(p) && !child) {
      if (at(p) != '<') {
        p = text(p);
      } else if (startsWith(p, "</")) {
        break;
      } else if (const Node kind = identify(p); kind == Node::Element) {
        tag = startTag(p);
        if (tag == Tag::Failed) return kFail;
        child = tag == Tag::Open;
      } else {
        p = leaf(kind, p);
      }
      if (!child) p = skipWhiteSpace(p);
    }
    if (child) continue;
    p = endTag(p);
    if (p == kFail || mOpen.size() == outer) return p;
  }
}

XmlNesting::TinyXmlShape TinyXmlScan::shape() {
  if (mText.empty()) return {};
  if (mText.substr(0, 3) == "\xEF\xBB\xBF") mEncoding = Encoding::Utf8;
  for (size_t p = skipWhiteSpace(0); more(p); p = skipWhiteSpace(p)) {
    const Node kind = identify(p);
    if (kind == Node::None) break;
    p = kind == Node::Element ? element(p) : leaf(kind, p);
    // The first declaration settles how the rest is read.
    if (mEncoding == Encoding::Unknown && kind == Node::Declaration) {
      mEncoding = namesUtf8(mDeclaredEncoding.c_str()) ? Encoding::Utf8 : Encoding::Legacy;
    }
  }
  return {mOverrun ? XmlNesting::kUnbounded : mDeepest, mNodes, mAttributeCount};
}

}  // namespace

XmlNesting::TinyXmlShape XmlNesting::tinyXmlShape(std::string_view text, int64_t mostItems) {
  return TinyXmlScan(text, mostItems).shape();
}
