/*
 * Each text is one <root> followed by the same level over and over: the construct, an opening <a>,
 * the construct again. No element is closed, so the depth grows by one with each level while the
 * length grows only linearly.
 */
#include "support/NestingBombs.h"

namespace TestSupport {

std::vector<NestingBomb> nestingBombs(int levels) {
  const std::pair<const char*, const char*> constructs[] = {
      {"plain", ""},
      {"unknown tag with a quote", "<%'>"},
      {"unknown tag with a double quote", "<1\">"},
      {"declaration-like tag with a quote", "<!x '>"},
      {"processing instruction with quotes", "<?p '\"?>"},
      {"xml declaration with a quoted >", "<?xml version='>' ?>"},
      {"comment with quotes and tags", "<!-- '\"<b> -->"},
      {"CDATA with quotes and tags", "<![CDATA[ '\"<b> ]]>"},
      {"document type with brackets and quotes", "<!DOCTYPE x [ <!ENTITY y '>'> ]>"},
      {"empty element with quoted > and />", "<e q='>' r=\"/>\"/>"},
      {"text with quotes and references", " '\" &amp;&#65;&#x42; "},
  };
  std::vector<NestingBomb> bombs;
  for (const auto& [name, construct] : constructs) {
    std::string text = "<root>";
    const std::string level = std::string(construct) + "<a>" + construct;
    text.reserve(text.size() + level.size() * static_cast<size_t>(levels));
    // Two levels of the plain construct give <root><a><a>, and zero levels leave just <root>.
    for (int i = 0; i < levels; ++i) text += level;
    bombs.push_back({name, std::move(text)});
  }
  return bombs;
}

}  // namespace TestSupport
