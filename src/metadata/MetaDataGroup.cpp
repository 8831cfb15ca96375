/*
 * Implements lookup and editing of the rows in a group, plus printing. The single-row edits share
 * find(), so they act on the first match and report a missing name with false instead of adding a
 * row. Rows are held by value in a vector, so inserting or erasing invalidates iterators and
 * pointers to them.
 */
#include "metadata/MetaDataGroup.h"

#include <algorithm>
#include <ostream>

MetaDataGroup::MetaDataGroup(const std::string& name) : name(name) {}

std::vector<MetaDataEntry>::iterator MetaDataGroup::find(const std::string& name) {
  return std::find_if(entries.begin(), entries.end(), [&](const MetaDataEntry& e) { return e.name == name; });
}

MetaDataEntry MetaDataGroup::getEntry(const std::string& name) const {
  for (const MetaDataEntry& entry : entries)
    if (entry.name == name) return entry;
  // A missing row comes back with an empty value, so callers that must tell it from an empty row
  // need indexOf().
  return MetaDataEntry(name, "", "", "", {});
}

int MetaDataGroup::indexOf(const std::string& name) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return static_cast<int>(i);
  return -1;
}

bool MetaDataGroup::replaceEntry(const std::string& name, const MetaDataEntry& entry) {
  auto at = find(name);
  if (at == entries.end()) return false;
  *at = entry;
  return true;
}

bool MetaDataGroup::replaceEntries(const MetaDataGroup& updates) {
  const size_t wanted = updates.entries.size();
  std::map<std::string, const MetaDataEntry*> byName;
  // emplace() ignores a name already present, which makes the first update win. The map holds
  // pointers into updates, which stay valid during this call.
  for (const MetaDataEntry& update : updates.entries) byName.emplace(update.name, &update);
  size_t replaced = 0;
  for (MetaDataEntry& entry : entries) {
    auto update = byName.find(entry.name);
    if (update != byName.end()) {
      entry = *update->second;
      ++replaced;
    }
    // The target counts updates, not distinct names: two updates named "A" against a single row
    // "A" replace one row and return false. With no updates the result is true if the group has a
    // row, false if it is empty.
    if (replaced == wanted) return true;
  }
  return false;
}

bool MetaDataGroup::insertEntryBefore(const std::string& name, const MetaDataEntry& entry) {
  auto at = find(name);
  if (at == entries.end()) return false;
  entries.insert(at, entry);
  return true;
}

bool MetaDataGroup::setEntryValue(const std::string& name, const std::string& value) {
  return replaceEntry(name, MetaDataEntry(name, value, "", "", {}));
}

bool MetaDataGroup::removeEntry(const std::string& name) {
  auto at = find(name);
  if (at == entries.end()) return false;
  entries.erase(at);
  return true;
}

bool MetaDataGroup::addEntryAttribute(const std::string& entryName, const std::string& attribute,
                                      const std::string& value) {
  auto at = find(entryName);
  if (at == entries.end()) return false;
  // emplace() leaves an existing attribute's value alone, and the result is still true.
  at->attributes.emplace(attribute, value);
  return true;
}

MetaDataGroup* findGroup(std::vector<MetaDataGroup>& groups, const std::string& name) {
  // The pointer refers into the caller's vector and is good only until that vector reallocates or
  // moves its groups.
  for (MetaDataGroup& group : groups)
    if (group.name == name) return &group;
  return nullptr;
}

std::pair<std::string, std::string> makeNamedValue(const char* name, const std::string& value) {
  return {name, value};
}

std::ostream& operator<<(std::ostream& out, const MetaDataGroup& group) {
  out << group.name << std::endl;
  // The four blanks indent only the row's first line; its attribute lines bring their own eight.
  for (const MetaDataEntry& entry : group.entries) out << "    " << entry;
  out << std::endl;
  for (const auto& [key, text] : group.attributes) out << "        " << key << ": " << text << std::endl;
  return out;
}
