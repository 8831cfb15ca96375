#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

// TinyXML and boost's property-tree reader parse, copy and free documents
// recursively, one chain of stack frames per level of element nesting: a file
// of a few hundred kilobytes of opening tags would overflow the stack. The
// readers measure the nesting of a text first and hand only shallow documents
// to their parser.
//
// Each measure walks the text exactly as its parser tokenises it (what opens
// an element, where a tag, comment, declaration, quoted value, entity or
// character ends, where the parser gives up), so that no construct the parser
// reads differently can hide levels from the measure.
class XmlNesting {
 public:
  // Far deeper than any LUT, look or settings file, far shallower than a thread's stack.
  static constexpr int kMaxDepth = 256;
  // The measure of a text that TinyXML would read beyond its end (a UTF-8 lead
  // byte just before the end): no depth can be promised for it.
  static constexpr int kUnbounded = INT_MAX;

  // What TiXmlDocument::Parse builds from a text, also when it stops at an
  // error (what it built so far is freed recursively): the deepest element
  // nesting, and how many nodes (elements, texts, comments, declarations and
  // the rest) and attributes it makes on the way, counting those it drops
  // again, so that a reader can bound what the tree will cost. The walk stops
  // once nodes and attributes together pass mostItems: a reader that refuses
  // more need not walk the rest of a document made of them.
  struct TinyXmlShape {
    int depth = 0;
    int64_t nodes = 0;
    int64_t attributes = 0;
  };
  static constexpr int64_t kUncounted = INT64_MAX;
  static TinyXmlShape tinyXmlShape(std::string_view text, int64_t mostItems = kUncounted);
  // The same for a file as TiXmlDocument::LoadFile reads it; all 0 for a file
  // that cannot be read, so that the parser reports it in its own words.
  static TinyXmlShape tinyXmlFileShape(const std::string& path, int64_t mostItems = kUncounted);
  static int tinyXmlDepth(std::string_view text) { return tinyXmlShape(text).depth; }
  static int tinyXmlFileDepth(const std::string& path) { return tinyXmlFileShape(path).depth; }
  // The deepest element nesting boost::property_tree::read_xml reaches.
  static int propertyTreeDepth(std::string_view text);

  static bool isShallow(int depth) { return depth <= kMaxDepth; }
  // "elements nested deeper than 256 levels", for the readers' messages.
  static std::string tooDeep();
};
