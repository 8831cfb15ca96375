#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct NestingBomb {
  std::string name;
  std::string text;
};

// Documents nested `levels` elements deep, each level wrapped in a construct
// an XML parser reads differently from an element (quotes in unknown tags,
// comments, CDATA, declarations, processing instructions, document types,
// quoted '>' in attributes, references), before its opening tag and after it.
// Every one must be refused by a reader that guards its parser's stack.
std::vector<NestingBomb> nestingBombs(int levels);

}  // namespace TestSupport
