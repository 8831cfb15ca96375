/*
 * Turns theme XML into groups whose entries carry names only. The short overload forwards to the
 * full one and drops its ok flag. Each failed check reports through the owner and returns early,
 * so ok turns true only after the whole strip set was walked.
 */
#include "extractor/CustomThemeReader.h"

#include <tinyxml.h>

#include <boost/algorithm/string/trim.hpp>

#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The trimmed "name" of an element; false when it has none.
bool trimmedName(const TiXmlElement& element, std::string& name) {
  const char* value = element.Attribute("name");
  if (value == nullptr) return false;
  name = boost::algorithm::trim_copy(std::string(value));
  return true;
}

}  // namespace

void CustomThemeReader::readCustomTheme(std::vector<MetaDataGroup>& groups, const std::string& source, bool fromFile) {
  bool ok = false;
  readCustomTheme(groups, source, fromFile, ok);
}

void CustomThemeReader::readCustomTheme(std::vector<MetaDataGroup>& groups, const std::string& source, bool fromFile,
                                        bool& ok) {
  // Clearing first keeps groups of an earlier call from surviving an early return.
  groups.clear();
  ok = false;
  TiXmlDocument document;
  // LoadFile tells its success itself; for Parse the outcome is read from the document's error
  // state afterwards.
  const bool loaded =
      fromFile ? document.LoadFile(source.c_str()) : (document.Parse(source.c_str()), !document.Error());
  if (!loaded) {
    // TinyXML counts rows from 1 already.
    owner.reportMessage(4, "Failed to parse Custom Metadata XML: " + source + "\nDesc: " + document.ErrorDesc() +
                               " Row: " + std::to_string(document.ErrorRow()) + "\n");
    return;
  }
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) {
    owner.reportMessage(4, "Missing root element. Likely not a Custom Metadata XML: " + source);
    return;
  }
  const TiXmlElement* set = root->FirstChildElement("MetaDataStripSet");
  if (set == nullptr) {
    owner.reportMessage(4, "Not a Custom Metadata XML: " + source);
    return;
  }
  for (const TiXmlElement* theme = set->FirstChildElement("MetaDataTheme"); theme != nullptr;
       theme = theme->NextSiblingElement("MetaDataTheme")) {
    std::string name;
    // A theme without a name attribute is skipped with all its entries. A name of blanks only
    // still counts, as an empty one.
    if (!trimmedName(*theme, name)) continue;
    owner.reportMessage(1, "\tPreparing metadata group ... " + name + "\n");
    MetaDataGroup group(name);
    for (const TiXmlElement* entry = theme->FirstChildElement("MetaDataEntry"); entry != nullptr;
         entry = entry->NextSiblingElement("MetaDataEntry")) {
      std::string entryName;
      if (trimmedName(*entry, entryName))
        group.entries.emplace_back(entryName, "", "", "", MetaDataEntry::Attributes{});
    }
    groups.push_back(std::move(group));
  }
  // Also reached when the set held no named theme, so true with empty groups is a possible result.
  ok = true;
}
