#include <tinyxml.h>

#include <boost/property_tree/detail/rapidxml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/XmlNesting.h"
#include "support/TinyXmlTreeSize.h"

namespace {

namespace rapidxml = boost::property_tree::detail::rapidxml;

int tinyXmlTreeDepth(const TiXmlNode* root) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
      if (child->ToElement() == nullptr) continue;
      deepest = std::max(deepest, depth + 1);
      pending.push_back({child, depth + 1});
    }
  }
  return deepest;
}

int rapidXmlTreeDepth(const rapidxml::xml_node<char>* root) {
  int deepest = 0;
  std::vector<std::pair<const rapidxml::xml_node<char>*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    for (const rapidxml::xml_node<char>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
      if (child->type() != rapidxml::node_element) continue;
      deepest = std::max(deepest, depth + 1);
      pending.push_back({child, depth + 1});
    }
  }
  return deepest;
}

}  // namespace

// Whatever the input, each nesting measure must agree with the parser it
// guards wherever it lets the parser run: a measure that reads a construct
// differently could let a deep document through. The count of TinyXML's
// nodes and attributes must never fall short of the tree it parses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const XmlNesting::TinyXmlShape tinyXml = XmlNesting::tinyXmlShape(text);
  if (XmlNesting::isShallow(tinyXml.depth)) {
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (tinyXmlTreeDepth(&doc) != tinyXml.depth) __builtin_trap();
    const auto [nodes, attributes] = TestSupport::tinyXmlTreeSize(doc);
    if (nodes > tinyXml.nodes || attributes > tinyXml.attributes) __builtin_trap();
  }
  const int propertyTree = XmlNesting::propertyTreeDepth(text);
  if (XmlNesting::isShallow(propertyTree)) {
    rapidxml::xml_document<char> doc;
    try {
      doc.parse<rapidxml::parse_comment_nodes>(text.data());
    } catch (const rapidxml::parse_error&) {
      return 0;
    }
    if (rapidXmlTreeDepth(&doc) != propertyTree) __builtin_trap();
  }
  return 0;
}
