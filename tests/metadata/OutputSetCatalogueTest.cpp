/*
 * Tests a catalogue of named output sets that decides which metadata groups and rows are taken out
 * before display. A filter is a list of groups: one without rows removes the whole group of that
 * name, one with rows removes just those rows. While rows go, two border names marking a first and
 * a last lens row are moved to neighbours that remain. A separate static step thins out repeated
 * master timecodes and drops the Time Code group when it is not needed.
 */
#include <gtest/gtest.h>

#include "metadata/MetaDataGroup.h"
#include "metadata/OutputSetCatalogue.h"

namespace {

using Groups = std::vector<MetaDataGroup>;

MetaDataGroup group(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> rows) {
  MetaDataGroup g(name);
  // Filters use these rows too, but there the names alone matter and the values stay empty.
  for (const auto& [entry, value] : rows) g.entries.emplace_back(entry, value, "", "", MetaDataEntry::Attributes{});
  return g;
}

// "Group: a=1 b=2 | Other: ..." for comparing whole group lists.
std::string layout(const Groups& groups) {
  std::string text;
  for (const MetaDataGroup& g : groups) {
    if (!text.empty()) text += " | ";
    text += g.name + ":";
    for (const MetaDataEntry& e : g.entries) text += " " + e.name + "=" + e.value;
  }
  return text;
}

// The rows between the two borders used below are Focus Distance, Iris and Linear Iris; Lens Model
// lies in front of them.
Groups lensFrame() {
  return {group("Clip Information", {{"Reel", "A001"}}),
          group("Lens Information", {{"Lens Model", "Z"}, {"Lens Focus Distance", "3.000"}, {"Lens Iris", "2.8"},
                                     {"Lens Linear Iris", "2800"}})};
}

}  // namespace

TEST(OutputSetCatalogue, FilterRemovesRowsAndGroupsAndMovesTheLensBorders) {
  struct Case {
    const char* name;
    Groups filter;
    const char* after;
    const char* first;
    const char* last;
  } cases[] = {
      {"whole group", {group("Lens Information", {})}, "Clip Information: Reel=A001", "Lens Focus Distance",
       "Lens Linear Iris"},
      {"one row",
       {group("Lens Information", {{"Lens Iris", ""}})},
       "Clip Information: Reel=A001 | Lens Information: Lens Model=Z Lens Focus Distance=3.000 Lens Linear Iris=2800",
       "Lens Focus Distance", "Lens Linear Iris"},
      {"first border moves to the next row",
       {group("Lens Information", {{"Lens Focus Distance", ""}})},
       "Clip Information: Reel=A001 | Lens Information: Lens Model=Z Lens Iris=2.8 Lens Linear Iris=2800", "Lens Iris",
       "Lens Linear Iris"},
      {"last border stays when it is the last row",
       {group("Lens Information", {{"Lens Linear Iris", ""}})},
       "Clip Information: Reel=A001 | Lens Information: Lens Model=Z Lens Focus Distance=3.000 Lens Iris=2.8",
       "Lens Focus Distance", "Lens Iris"},
      {"every row", {group("Lens Information", {{"Lens Model", ""}, {"Lens Focus Distance", ""}, {"Lens Iris", ""},
                                                {"Lens Linear Iris", ""}})},
       "Clip Information: Reel=A001", "Lens Linear Iris", "Lens Linear Iris"},
      {"unknown group and row",
       {group("Sound Information", {}), group("Clip Information", {{"Scene", ""}})},
       "Clip Information: Reel=A001 | Lens Information: Lens Model=Z Lens Focus Distance=3.000 Lens Iris=2.8 Lens "
       "Linear Iris=2800",
       "Lens Focus Distance", "Lens Linear Iris"},
      {"no filter", {},
       "Clip Information: Reel=A001 | Lens Information: Lens Model=Z Lens Focus Distance=3.000 Lens Iris=2.8 Lens "
       "Linear Iris=2800",
       "Lens Focus Distance", "Lens Linear Iris"},
  };
  // Rows are removed one by one, and the borders follow. Removing the first border moves it to the
  // next row, Focus Distance to Iris; removing the last moves it back, Linear Iris to Iris. When
  // every row goes, the first border steps from Focus Distance to Iris to Linear Iris, which has
  // no neighbour left, so both names stay there. Removing the whole group leaves the borders as
  // they were.
  for (const Case& c : cases) {
    OutputSetCatalogue catalogue;
    catalogue.loadEntryFilter(c.filter);
    Groups groups = lensFrame();
    // Reset for each case, because filterGroups rewrites both strings in place.
    std::string first = "Lens Focus Distance", last = "Lens Linear Iris";
    catalogue.filterGroups(groups, first, last);
    EXPECT_EQ(layout(groups), c.after) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST(OutputSetCatalogue, BordersStayAtTheEdgesOfAGroup) {
  OutputSetCatalogue catalogue;
  catalogue.loadEntryFilter({group("Lens Information", {{"Lens Model", ""}, {"Lens Iris", ""}})});
  Groups groups = {group("Lens Information", {{"Lens Iris", "2.8"}, {"Lens Model", "Z"}, {"Lens Squeeze", "1"}})};
  std::string first = "Lens Model", last = "Lens Iris";
  // Lens Iris goes first and has no row before it, so the last border keeps a name that is no
  // longer in the group. Lens Model then goes, and the first border moves on to Lens Squeeze.
  // Callers must therefore expect a border that matches no row.
  catalogue.filterGroups(groups, first, last);
  EXPECT_EQ(layout(groups), "Lens Information: Lens Squeeze=1");
  // "Lens Iris" was the group's first row: no row before it to move to.
  EXPECT_EQ(last, "Lens Iris");
  EXPECT_EQ(first, "Lens Squeeze");
}

TEST(OutputSetCatalogue, StoredSetsFeedTheFilter) {
  OutputSetCatalogue catalogue;
  catalogue.storeCatalogueGroups("Primary", {group("Clip Information", {})});
  // A second store under the same name is ignored; the set has to be removed before it can be
  // replaced.
  catalogue.storeCatalogueGroups("Primary", {group("Lens Information", {})});
  EXPECT_EQ(layout(catalogue.getCatalogueGroups("Primary")), "Clip Information:");
  EXPECT_TRUE(catalogue.getCatalogueGroups("Custom").empty());

  // Later groups of a name do not replace the first in the filter.
  catalogue.loadEntryFilter({group("Lens Information", {{"Lens Iris", ""}}), group("Lens Information", {})});
  // The second group has no rows and would mean removing the whole group. The single remaining row
  // name shows that the first entry won.
  EXPECT_EQ(catalogue.getEntryFilter().at("Lens Information").size(), 1u);

  std::string first, last;
  Groups groups = lensFrame();
  // No set is stored as "Custom", so the filter loaded above is emptied and both groups survive.
  // Without that, rows of the previous filter would still be removed.
  catalogue.fillGroups(groups, "Custom", first, last);
  EXPECT_TRUE(catalogue.getEntryFilter().empty());
  EXPECT_EQ(groups.size(), 2u);

  catalogue.fillGroups(groups, "Primary", first, last);
  // The stored "Primary" set names Clip Information without rows, so that group disappears and the
  // lens group stays complete.
  EXPECT_EQ(layout(groups), layout({lensFrame()[1]}));

  catalogue.removeCatalogueGroups("Primary");
  EXPECT_TRUE(catalogue.getCatalogueGroups("Primary").empty());
}

TEST(OutputSetCatalogue, PickMasterTimecode) {
  const MetaDataGroup timeCode = group("Time Code", {{"Generated TC", "10:00:00:00"}});
  struct Case {
    const char* name;
    Groups groups;
    const char* after;
  } cases[] = {
      {"one valid master drops the Time Code group",
       {timeCode, group("Camera Device Information", {{"Master TC", "10:00:00:00"}})},
       "Camera Device Information: Master TC=10:00:00:00"},
      {"an unset master keeps it",
       {timeCode, group("Camera Device Information", {{"Master TC", "--"}})},
       "Time Code: Generated TC=10:00:00:00 | Camera Device Information: Master TC=--"},
      {"a duplicate right after the first goes",
       {timeCode, group("Camera Device Information", {{"Master TC", "1"}, {"Master TC", "2"}, {"Master TC", "3"}})},
       "Time Code: Generated TC=10:00:00:00 | Camera Device Information: Master TC=1 Master TC=3"},
      {"also across groups",
       {timeCode, group("A", {{"X", ""}, {"Master TC", "1"}}), group("B", {{"Master TC", "2"}, {"Master TC", "3"}}),
        group("C", {{"Master TC", "4"}})},
       "Time Code: Generated TC=10:00:00:00 | A: X= Master TC=1 | B: Master TC=3 | C: Master TC=4"},
      {"two apart both stay",
       {timeCode, group("A", {{"Master TC", "1"}, {"Y", ""}, {"Master TC", "2"}})},
       "Time Code: Generated TC=10:00:00:00 | A: Master TC=1 Y= Master TC=2"},
      {"no master", {timeCode}, "Time Code: Generated TC=10:00:00:00"},
  };
  // A master timecode directly after the first one is removed, even across a group border: 1, 2, 3
  // becomes 1, 3, because the row following the removed one is kept. A row in between protects the
  // second, as with Y. The Time Code group goes when a single master with a real value remains;
  // "--" counts as unset, and with none or several masters the group stays.
  for (Case& c : cases) {
    // Edits the groups in place, which is why the loop variable is not const.
    OutputSetCatalogue::pickMasterTimecode(c.groups);
    EXPECT_EQ(layout(c.groups), c.after) << c.name;
  }
}
