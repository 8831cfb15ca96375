#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "metadata/MetaDataEntry.h"

// A titled, ordered list of metadata rows: one header section or one block of
// clip metadata. Rows are found by exact name (same length, same bytes), the
// first match winning.
class MetaDataGroup {
 public:
  explicit MetaDataGroup(const std::string& name);

  // A copy of the first row of that name, or a row carrying only the name.
  MetaDataEntry getEntry(const std::string& name) const;
  // Position of the first row of that name, -1 when there is none.
  int indexOf(const std::string& name) const;
  // Overwrites the first row of that name (its name too) with entry; false,
  // and nothing added, when there is no such row.
  bool replaceEntry(const std::string& name, const MetaDataEntry& entry);
  // Overwrites the rows whose names the updates hold (the first update of a
  // name wins) and stops once as many rows were replaced as updates were
  // given: true then, false when the rows ran out first.
  bool replaceEntries(const MetaDataGroup& updates);
  // Puts a copy of entry in front of the first row of that name; false, and
  // nothing added, when there is no such row.
  bool insertEntryBefore(const std::string& name, const MetaDataEntry& entry);
  // Replaces the first row of that name by a plain row (no override, unit or
  // attributes) holding value; false, and nothing added, when there is none.
  bool setEntryValue(const std::string& name, const std::string& value);
  // Erases the first row of that name; false when there is none.
  bool removeEntry(const std::string& name);
  // Adds the attribute to the first row of that name unless the row has it
  // already; false, and nothing changed, when there is no such row.
  bool addEntryAttribute(const std::string& entryName, const std::string& attribute, const std::string& value);

  std::string name;
  std::vector<MetaDataEntry> entries;
  std::map<std::string, std::string> attributes;

 private:
  std::vector<MetaDataEntry>::iterator find(const std::string& name);
};

// The first group of that name (exact match), nullptr when there is none.
MetaDataGroup* findGroup(std::vector<MetaDataGroup>& groups, const std::string& name);

// A displayed name with its value, as the key tables hand them on.
std::pair<std::string, std::string> makeNamedValue(const char* name, const std::string& value);

// The title, each row indented by four blanks, an empty line, then the
// group's attributes indented by eight.
std::ostream& operator<<(std::ostream& out, const MetaDataGroup& group);
