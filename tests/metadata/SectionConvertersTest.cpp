/*
 * Converts whole headers to groups of rows and compares them with tables that a Python script
 * generates. The script runs once, on first use, and writes header files and a JSON file into a
 * temporary folder. The parameterised test takes a header name, loads the bytes and the expected
 * tables under that name, and checks them with and without hex output.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <cstring>

#include "metadata/HeaderText.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using KovaRawMeta::KovaFileHeaderV3;
using boost::property_tree::ptree;

namespace {

// Headers and their expected rows from data/section_fixtures.py, made once.
class SectionFixtures {
 public:
  static const SectionFixtures& get() {
    // Shared by all parameter values, so the script does not run again for each header.
    static const SectionFixtures fixtures;
    return fixtures;
  }

  KovaFileHeaderV3 header(const std::string& name) const {
    const std::string bytes = TestSupport::readFile(folder.file(name + ".header"));
    KovaFileHeaderV3 header;
    // A non-fatal check, because the fatal kind needs a function that returns void.
    EXPECT_EQ(bytes.size(), sizeof header.bytes);
    std::memcpy(header.bytes, bytes.data(), sizeof header.bytes);
    return header;
  }

  const ptree& expected(const std::string& name) const { return cases.get_child(name); }

 private:
  SectionFixtures() : folder("lumora-sections") {
    const std::string script = LUMORA_TEST_DATA_DIR "/section_fixtures.py";
    if (TestSupport::runProgram({TestSupport::pythonInterpreter(), script, folder.path()}) != 0)
      throw std::runtime_error("section_fixtures.py failed");
    // Needs the folder to exist and the script to have finished; the folder is declared before the
    // tree and so is built first.
    boost::property_tree::read_json(folder.file("sections.json"), cases);
  }

  TestSupport::TemporaryFolder folder;
  ptree cases;
};

// Returns a pointer into the given vector, valid as long as that vector is unchanged, or null for
// an unknown title.
const MetaDataGroup* findGroup(const std::vector<MetaDataGroup>& groups, const std::string& title) {
  for (const MetaDataGroup& group : groups)
    if (group.name == title) return &group;
  return nullptr;
}

class SectionConverters : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SectionConverters, RowNamesOrderAndValuesMatchTheFieldTables) {
  const std::string name = GetParam();
  const KovaFileHeaderV3 header = SectionFixtures::get().header(name);
  const ptree& expected = SectionFixtures::get().expected(name);
  for (bool hex : {false, true}) {
    SCOPED_TRACE(hex ? "hex" : "plain");
    const std::vector<MetaDataGroup> groups = KovaRawMeta::headerToGroups(header, hex);
    ASSERT_EQ(groups.size(), 11u);
    EXPECT_EQ(groups.front().name, "Clip Information");
    EXPECT_EQ(groups.back().name, "Root Information");
    for (const auto& [title, names] : expected.get_child("names")) {
      const MetaDataGroup* group = findGroup(groups, title);
      ASSERT_NE(group, nullptr) << title;
      std::vector<std::string> wanted, got;
      // JSON array elements have empty keys in a property tree, so the name is in the data of each
      // child.
      for (const auto& [unused, n] : names) wanted.push_back(n.data());
      for (const MetaDataEntry& entry : group->entries) {
        got.push_back(entry.name);
        // Tests both directions: hex output must give each row its attribute, plain output must
        // give none. The one named row has no hex text in either mode.
        EXPECT_EQ(entry.attributes.count("Hex") == 1, hex && entry.name != "Look Burned In")
            << entry.name << " in " << title;
      }
      EXPECT_EQ(got, wanted) << title;
    }
    for (const auto& [unused, row] : expected.get_child("values")) {
      const MetaDataGroup* group = findGroup(groups, row.get<std::string>("group"));
      ASSERT_NE(group, nullptr);
      const std::string rowName = row.get<std::string>("name");
      // The row must exist before it is fetched, so a missing name fails here with its name shown.
      ASSERT_GE(group->indexOf(rowName), 0) << rowName;
      const MetaDataEntry entry = group->getEntry(rowName);
      const std::string value = row.get<std::string>("value");
      // Some values read differently with hex output; where the table has no separate entry, the
      // plain value applies to both.
      EXPECT_EQ(entry.value, hex ? row.get<std::string>("value_hex", value) : value) << rowName;
      // With no unit in the table the row's own unit is the default, so the check passes. A
      // missing override, in contrast, means that the override must be empty.
      EXPECT_EQ(entry.unit, row.get<std::string>("unit", entry.unit)) << rowName;
      EXPECT_EQ(entry.overrideValue, row.get<std::string>("override", "")) << rowName;
      const auto hexText = row.get_optional<std::string>("hex");
      if (hex && hexText) {
        ASSERT_EQ(entry.attributes.count("Hex"), 1u) << rowName;
        EXPECT_EQ(entry.attributes.at("Hex"), *hexText) << rowName;
      }
    }
  }
}

// Each name needs both a header file and an entry in the JSON file from the script.
INSTANTIATE_TEST_SUITE_P(PythonHeaders, SectionConverters, testing::Values("all_ff", "all_00", "typical"));
