#pragma once

#include <string>
#include <string_view>

// TinyXML parses, copies and deletes documents recursively, one stack frame
// chain per level of element nesting: a file of a few hundred kilobytes of
// opening tags would overflow the stack. The LUT and look readers measure the
// nesting of a text first and hand only shallow documents to the parser.
class XmlNesting {
 public:
  // Far deeper than any LUT or look file, far shallower than a thread's stack.
  static constexpr int kMaxDepth = 256;

  // The deepest element nesting of the text, counted as the parser sees tags:
  // comments, CDATA sections, declarations and quoted attribute values hold no
  // elements; a self-closing tag opens none.
  static int depth(std::string_view text);
  static bool isShallow(std::string_view text) { return depth(text) <= kMaxDepth; }
  // Loads the file and checks it; a file that cannot be read counts as shallow
  // so that the parser reports it in its own words.
  static bool isShallowFile(const std::string& path);
};
