#pragma once

// The size of the tree TinyXML builds, for checks that hold a count made
// before parsing against the real thing. Inline because the fuzz targets
// include the support headers without linking the support library.

#include <tinyxml.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace TestSupport {

// The nodes below root and the attributes of its elements.
inline std::pair<int64_t, int64_t> tinyXmlTreeSize(const TiXmlNode& root) {
  std::pair<int64_t, int64_t> size;
  std::vector<const TiXmlNode*> pending{&root};
  while (!pending.empty()) {
    const TiXmlNode* node = pending.back();
    pending.pop_back();
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
      ++size.first;
      pending.push_back(child);
      if (const TiXmlElement* element = child->ToElement()) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) ++size.second;
      }
    }
  }
  return size;
}

}  // namespace TestSupport
