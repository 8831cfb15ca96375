/*
 * Stores output sets by name and uses one as a filter that removes rows and groups from a frame's
 * metadata. fillGroups fetches a set, turns it into the filter and applies it; the filter then
 * stays loaded until the next load. Choosing between the master timecode and the time code group
 * is a separate static step that uses no stored state.
 */
#include "metadata/OutputSetCatalogue.h"

#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"

namespace {

constexpr const char* kMasterTc = "Master TC";

// Moves a lens-section border off the row about to be erased, onto the
// neighbour that stays inside the section.
void moveLensBorder(const std::vector<MetaDataEntry>& entries, size_t index, std::string& first, std::string& last) {
  // This refers into the entries, so the call has to come before the row is erased.
  const std::string& name = entries[index].name;
  if (name == first && index + 1 < entries.size())
    first = entries[index + 1].name;
  else if (name == last && index > 0)
    last = entries[index - 1].name;
}

}  // namespace

OutputSetCatalogue::OutputSetCatalogue() = default;
OutputSetCatalogue::~OutputSetCatalogue() = default;

std::vector<MetaDataGroup> OutputSetCatalogue::getCatalogueGroups(const std::string& outputSet) const {
  const auto found = catalogue.find(outputSet);
  return found == catalogue.end() ? std::vector<MetaDataGroup>() : found->second;
}

void OutputSetCatalogue::storeCatalogueGroups(const std::string& outputSet, const std::vector<MetaDataGroup>& groups) {
  // emplace does nothing when the name is taken; to replace a set, remove it first.
  catalogue.emplace(outputSet, groups);
}

void OutputSetCatalogue::removeCatalogueGroups(const std::string& outputSet) { catalogue.erase(outputSet); }

void OutputSetCatalogue::loadEntryFilter(const std::vector<MetaDataGroup>& groups) {
  unwantedEntries.clear();
  for (const MetaDataGroup& group : groups) {
    std::map<std::string, bool> names;
    // Just the key matters, since filterGroups looks names up with count.
    for (const MetaDataEntry& entry : group.entries) names.emplace(entry.name, true);
    // A group without rows stores an empty map here, which filterGroups takes as the order to drop
    // the whole group.
    unwantedEntries.emplace(group.name, std::move(names));
  }
}

void OutputSetCatalogue::filterGroups(std::vector<MetaDataGroup>& groups, std::string& lensSectionFirst,
                                      std::string& lensSectionLast) const {
  if (unwantedEntries.empty()) return;
  for (auto group = groups.begin(); group != groups.end();) {
    const auto filter = unwantedEntries.find(group->name);
    if (filter == unwantedEntries.end()) {
      ++group;
      continue;
    }
    const std::map<std::string, bool>& unwanted = filter->second;
    std::vector<MetaDataEntry>& entries = group->entries;
    // After an erase the next row slides into position i, so i advances only past rows that stay.
    for (size_t i = 0; !unwanted.empty() && i < entries.size();) {
      if (unwanted.count(entries[i].name) == 0) {
        ++i;
        continue;
      }
      moveLensBorder(entries, i, lensSectionFirst, lensSectionLast);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (unwanted.empty() || entries.empty())
      group = groups.erase(group);
    else
      ++group;
  }
}

void OutputSetCatalogue::fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet,
                                    std::string& lensSectionFirst, std::string& lensSectionLast) {
  // An unknown set yields no groups and so an empty filter, which lets all groups through
  // unchanged.
  loadEntryFilter(getCatalogueGroups(outputSet));
  filterGroups(groups, lensSectionFirst, lensSectionLast);
}

void OutputSetCatalogue::pickMasterTimecode(std::vector<MetaDataGroup>& groups) {
  int count = 0;
  long number = 0;
  long firstNumber = -1;
  bool invalid = false;
  for (MetaDataGroup& group : groups) {
    // Rows are numbered across group borders, so the last row of one group and the first of the
    // next count as neighbours.
    for (auto entry = group.entries.begin(); entry != group.entries.end(); ++entry, ++number) {
      if (entry->name != kMasterTc) continue;
      if (++count == 1) firstNumber = number;
      // With "Master TC" at rows 4 and 5, the one at 5 is erased. The erase invalidates the
      // iterator, hence the break, and the rest of this group is not looked at.
      if (count == 2 && number == firstNumber + 1) {
        group.entries.erase(entry);
        ++number;
        break;
      }
      if (entry->value == "--") invalid = true;
    }
  }
  // The time code group stays unless exactly one "Master TC" row was met and its value is not
  // "--"; an erased duplicate still counts as met.
  if (count != 1 || invalid) return;
  for (auto group = groups.begin(); group != groups.end(); ++group) {
    if (group->name == KovaRawMeta::kTimeCodeTitle) {
      groups.erase(group);
      return;
    }
  }
}
