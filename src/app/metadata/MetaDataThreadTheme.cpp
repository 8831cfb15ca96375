// Reading, writing and filtering metadata themes.
#include <tinyxml.h>

#include <algorithm>

#include <boost/algorithm/string/trim.hpp>

#include "app/metadata/MetaDataThread.h"

namespace LMR {

namespace {

constexpr const char* kThemeElement = "MetaDataTheme";
constexpr const char* kEntryElement = "MetaDataEntry";
constexpr const char* kNameAttribute = "name";

// The trimmed "name" of an element; false when it has none.
bool trimmedName(const TiXmlElement& element, std::string& name) {
  const char* value = element.Attribute(kNameAttribute);
  if (value == nullptr) return false;
  name = boost::algorithm::trim_copy(std::string(value));
  return true;
}

MetaDataGroup themeGroup(const TiXmlElement& theme, const std::string& name) {
  MetaDataGroup group(name);
  for (const TiXmlElement* entry = theme.FirstChildElement(kEntryElement); entry != nullptr;
       entry = entry->NextSiblingElement(kEntryElement)) {
    std::string entryName;
    if (trimmedName(*entry, entryName)) group.entries.emplace_back(entryName, "", "", "", MetaDataEntry::Attributes{});
  }
  return group;
}

void eraseNamed(std::vector<MetaDataEntry>& entries, const std::set<std::string>& names) {
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&names](const MetaDataEntry& entry) { return names.count(entry.name) != 0; }),
                entries.end());
}

}  // namespace

std::vector<MetaDataGroup> MetaDataThread::readTheme(const std::string& source, const std::string& element,
                                                     bool fromFile) {
  std::vector<MetaDataGroup> groups;
  TiXmlDocument document;
  const bool loaded = fromFile ? document.LoadFile(source.c_str()) : (document.Parse(source.c_str()), !document.Error());
  if (!loaded || document.RootElement() == nullptr) return groups;
  const TiXmlElement* set = document.RootElement()->FirstChildElement(element.c_str());
  if (set == nullptr) return groups;
  for (const TiXmlElement* theme = set->FirstChildElement(kThemeElement); theme != nullptr;
       theme = theme->NextSiblingElement(kThemeElement)) {
    std::string name;
    if (trimmedName(*theme, name)) groups.push_back(themeGroup(*theme, name));
  }
  return groups;
}

void MetaDataThread::writeTheme(const std::vector<MetaDataGroup>& groups, const std::string& path,
                                const std::string& element) {
  TiXmlDocument document;
  if (!document.LoadFile(path.c_str()) || document.RootElement() == nullptr) return;
  TiXmlElement* root = document.RootElement();
  TiXmlElement* set = root->FirstChildElement(element.c_str());
  if (set == nullptr) set = root->LinkEndChild(new TiXmlElement(element.c_str()))->ToElement();
  set->Clear();
  for (const MetaDataGroup& group : groups) {
    auto* theme = new TiXmlElement(kThemeElement);
    theme->SetAttribute(kNameAttribute, group.name.c_str());
    for (const MetaDataEntry& entry : group.entries) {
      auto* row = new TiXmlElement(kEntryElement);
      row->SetAttribute(kNameAttribute, entry.name.c_str());
      theme->LinkEndChild(row);
    }
    set->LinkEndChild(theme);
  }
  document.SaveFile(path.c_str());
}

void MetaDataThread::hideThemeEntries(std::vector<MetaDataGroup>& groups, const Configuration& configuration) {
  std::vector<MetaDataGroup> kept;
  for (MetaDataGroup& group : groups) {
    auto hidden = configuration.find(group.name);
    if (hidden != configuration.end()) {
      if (hidden->second.empty()) continue;
      eraseNamed(group.entries, hidden->second);
    }
    kept.push_back(std::move(group));
  }
  groups = std::move(kept);
}

void MetaDataThread::hideThemeEntriesInGroup(MetaDataGroup& group, const Configuration& configuration) {
  auto hidden = configuration.find(group.name);
  if (hidden == configuration.end()) return;
  if (hidden->second.empty()) {
    group.entries.clear();
    group.attributes.clear();
    return;
  }
  eraseNamed(group.entries, hidden->second);
}

}  // namespace LMR
