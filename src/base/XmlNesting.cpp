#include "base/XmlNesting.h"

#include <fstream>
#include <iterator>

// TinyXML reads a file with every CR LF and lone CR turned into LF, and that
// changes which bytes a UTF-8 character takes.
XmlNesting::TinyXmlShape XmlNesting::tinyXmlFileShape(const std::string& path, int64_t mostItems) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      text += raw[i];
    } else {
      text += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
  }
  return tinyXmlShape(text, mostItems);
}

std::string XmlNesting::tooDeep() { return "elements nested deeper than " + std::to_string(kMaxDepth) + " levels"; }
