#pragma once

#include <map>
#include <string>
#include <vector>

class MetaDataGroup;

// Output sets: named lists of groups, each group naming the rows to drop
// from the group of the same name in a frame's metadata (a group without rows
// drops the whole group). A report loads one set as its entry filter and
// filters every frame's groups through it.
class OutputSetCatalogue {
 public:
  using EntryFilter = std::map<std::string, std::map<std::string, bool>>;

  OutputSetCatalogue();
  ~OutputSetCatalogue();

  // A copy of the set; empty when there is none of that name.
  std::vector<MetaDataGroup> getCatalogueGroups(const std::string& outputSet) const;
  // Keeps the first groups stored under a name.
  void storeCatalogueGroups(const std::string& outputSet, const std::vector<MetaDataGroup>& groups);
  void removeCatalogueGroups(const std::string& outputSet);

  // The filter becomes the names of the groups and their rows (the first
  // group of a name wins).
  void loadEntryFilter(const std::vector<MetaDataGroup>& groups);
  // Drops the filtered rows, and groups left empty or filtered whole. When a
  // row that borders the lens section goes, the border moves to its
  // neighbour inside the section.
  void filterGroups(std::vector<MetaDataGroup>& groups, std::string& lensSectionFirst,
                    std::string& lensSectionLast) const;
  // loadEntryFilter with the named set, then filterGroups.
  void fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet, std::string& lensSectionFirst,
                  std::string& lensSectionLast);
  const EntryFilter& getEntryFilter() const { return unwantedEntries; }

  // One valid "Master TC" row makes the "Time Code" group redundant; a second
  // row right after the first is a duplicate and goes.
  static void pickMasterTimecode(std::vector<MetaDataGroup>& groups);

 private:
  std::map<std::string, std::vector<MetaDataGroup>> catalogue;
  EntryFilter unwantedEntries;
};
