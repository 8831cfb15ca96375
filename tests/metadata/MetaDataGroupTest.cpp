/*
 * Covers a named group of metadata rows: lookup, replacement, insertion, removal, bulk update and
 * text output. Names match exactly, including case and spaces, and a group may hold several rows
 * of the same name, in which case the single-row operations act on the first. Rows keep their
 * order, so the tests render a group as one string and compare names, values and positions
 * together.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "metadata/MetaDataGroup.h"

namespace {

MetaDataEntry row(const std::string& name, const std::string& value) { return MetaDataEntry(name, value, "", "", {}); }

MetaDataGroup groupOf(std::initializer_list<std::pair<const char*, const char*>> rows) {
  MetaDataGroup group("Group");
  for (const auto& [name, value] : rows) group.entries.push_back(row(name, value));
  return group;
}

std::string values(const MetaDataGroup& group) {
  std::string text;
  for (const MetaDataEntry& entry : group.entries) text += entry.name + "=" + entry.value + ";";
  return text;
}

}  // namespace

TEST(MetaDataGroup, LookupsTakeTheFirstExactMatch) {
  const MetaDataGroup group = groupOf({{"Hex", "1"}, {"A", "2"}, {"A", "3"}});
  EXPECT_EQ(group.getEntry("A").value, "2");
  EXPECT_EQ(group.indexOf("A"), 1);
  EXPECT_EQ(group.indexOf("hex"), -1);
  EXPECT_EQ(group.indexOf("A "), -1);

  // A failed lookup is not an error: it yields a row with the requested name and everything else
  // empty. An empty value therefore does not prove that the row is missing; indexOf returning -1
  // does. The lookup adds nothing to the group, as the size check below shows.
  const MetaDataEntry missing = group.getEntry("Missing");
  EXPECT_EQ(missing.name, "Missing");
  EXPECT_TRUE(missing.value.empty() && missing.overrideValue.empty() && missing.unit.empty());
  EXPECT_TRUE(missing.attributes.empty());
  EXPECT_EQ(MetaDataGroup("Empty").getEntry("x").name, "x");
  EXPECT_EQ(group.entries.size(), 3u);
}

TEST(MetaDataGroup, ReplaceAndInsertChangeOnlyTheFirstMatch) {
  MetaDataGroup group = groupOf({{"A", "1"}, {"B", "2"}, {"A", "3"}});
  // The whole row is swapped, name included, so a replaced row may no longer be found under the
  // name that was used to find it.
  EXPECT_TRUE(group.replaceEntry("A", MetaDataEntry("Renamed", "9", "o", "u", {{"Hex", "09"}})));
  EXPECT_EQ(values(group), "Renamed=9;B=2;A=3;");
  EXPECT_EQ(group.entries[0].attributes.at("Hex"), "09");
  EXPECT_FALSE(group.replaceEntry("Z", row("Z", "0")));
  EXPECT_FALSE(group.insertEntryBefore("Z", row("Z", "0")));
  EXPECT_EQ(values(group), "Renamed=9;B=2;A=3;");

  // The first row is now called "Renamed", so the first "A" is the last row and the new row lands
  // between B and A.
  EXPECT_TRUE(group.insertEntryBefore("A", row("WB Tracking", "on")));
  EXPECT_TRUE(group.insertEntryBefore("Renamed", row("First", "")));
  EXPECT_EQ(values(group), "First=;Renamed=9;B=2;WB Tracking=on;A=3;");
}

TEST(MetaDataGroup, ReplaceEntriesStopsAfterAsManyReplacementsAsUpdates) {
  // The number of replacements is capped at the number of updates, not matched to them. In the
  // first case two updates allow two replacements, both spent on the rows named A, so B keeps 3
  // and the result is still true. With two updates for A, the first one supplies the value and one
  // replacement out of two gives false. No updates give true, but an empty group gives false.
  struct Case {
    const char* name;
    MetaDataGroup group;
    MetaDataGroup updates;
    bool result;
    const char* after;
  } cases[] = {
      {"repeated rows", groupOf({{"A", "1"}, {"A", "2"}, {"B", "3"}}), groupOf({{"A", "x"}, {"B", "y"}}), true,
       "A=x;A=x;B=3;"},
      {"absent names", groupOf({{"A", "1"}, {"B", "2"}}), groupOf({{"C", "x"}}), false, "A=1;B=2;"},
      {"no updates", groupOf({{"A", "1"}}), groupOf({}), true, "A=1;"},
      {"empty group", groupOf({}), groupOf({}), false, ""},
      {"first update wins", groupOf({{"A", "1"}, {"B", "2"}}), groupOf({{"A", "x"}, {"A", "z"}}), false, "A=x;B=2;"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.group.replaceEntries(c.updates), c.result) << c.name;
    EXPECT_EQ(values(c.group), c.after) << c.name;
  }
}

TEST(MetaDataGroup, CopiesAreDeep) {
  MetaDataGroup group = groupOf({{"A", "1"}});
  group.attributes["KORIN_SUPPORT"] = "YES";
  MetaDataGroup copy(group);
  copy.entries[0].value = "2";
  // Rows and attributes both belong to the copy, so neither change may reach the original.
  copy.attributes["KORIN_SUPPORT"] = "NO";
  EXPECT_EQ(group.entries[0].value, "1");
  EXPECT_EQ(group.attributes["KORIN_SUPPORT"], "YES");
}

TEST(MetaDataGroup, TextForms) {
  std::ostringstream entries;
  entries << MetaDataEntry("Version Number", "3", "", "", {});
  entries << MetaDataEntry("Header Size", "4096", "4095", "bytes", {{"Hex", "00.10.00.00"}, {"A", "b"}});
  // An empty unit still leaves its separating space before the line end. The override is printed
  // only when present, and attributes come out sorted by key, A before Hex, whatever order they
  // were given in.
  EXPECT_EQ(entries.str(),
            "Version Number: 3 \n"
            "Header Size: 4096 bytes Override:4095\n"
            "        A: b\n"
            "        Hex: 00.10.00.00\n");

  MetaDataGroup group("Root Information");
  group.entries.push_back(MetaDataEntry("Magic Number", "KOVA", "", "", {{"Hex", "4B.4F.56.41"}}));
  group.attributes["VESTA_SUPPORT"] = "YES";
  std::ostringstream text;
  text << group;
  // Inside a group, rows are indented by four spaces, and the group's own attributes follow after
  // a blank line.
  EXPECT_EQ(text.str(),
            "Root Information\n"
            "    Magic Number: KOVA \n"
            "        Hex: 4B.4F.56.41\n"
            "\n"
            "        VESTA_SUPPORT: YES\n");
}

TEST(MetaDataGroup, SetAndRemoveTouchOnlyTheFirstExactMatch) {
  MetaDataGroup group("Lens Information");
  group.entries.push_back(MetaDataEntry("Lens Iris", "2.8", "4", "stop", {{"Hex", "F0.0A.00.00"}}));
  group.entries.push_back(row("Lens Iris", "old"));
  group.entries.push_back(row("B", "2"));

  EXPECT_TRUE(group.setEntryValue("Lens Iris", "4.0"));
  // This refers to an element of the vector; removeEntry below shifts the rows, so it must be read
  // before that call.
  const MetaDataEntry& set = group.entries[0];
  EXPECT_EQ(set.value, "4.0");
  // Setting a value drops the override, unit and attributes, since a hex form of the old value
  // would no longer fit the new one.
  EXPECT_TRUE(set.overrideValue.empty() && set.unit.empty() && set.attributes.empty());
  EXPECT_EQ(values(group), "Lens Iris=4.0;Lens Iris=old;B=2;");

  EXPECT_FALSE(group.setEntryValue("lens iris", "x"));
  EXPECT_FALSE(group.removeEntry("b"));
  EXPECT_EQ(values(group), "Lens Iris=4.0;Lens Iris=old;B=2;");

  EXPECT_TRUE(group.removeEntry("Lens Iris"));
  EXPECT_EQ(values(group), "Lens Iris=old;B=2;");
  EXPECT_EQ(makeNamedValue("Video Knee", "1.000"), std::make_pair(std::string("Video Knee"), std::string("1.000")));
}
