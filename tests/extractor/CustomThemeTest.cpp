// Custom metadata themes: themes and rows with trimmed names, skipped
// elements, and the reports for texts that are no theme. Every accepted
// document is first checked by xmllint; a broken one reports xmllint's line.
#include <gtest/gtest.h>

#include "ExtractorTestSupport.h"
#include "extractor/CustomThemeReader.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

// xmllint's verdict: 0 when well-formed; its messages in out.
int xmllint(const std::string& path, std::string& out) {
  return TestSupport::runProgram({"sh", "-c", "xmllint --noout \"$1\" 2>&1", "sh", path}, &out);
}

std::vector<std::string> describe(const std::vector<MetaDataGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) {
    std::string line = "[" + g.name + "]";
    for (const auto& e : g.entries) {
      line += " <" + e.name + ">";
      EXPECT_TRUE(e.value.empty() && e.attributes.empty());
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(CustomTheme, ThemesBecomeGroupsFromFileAndText) {
  const std::string xml = R"(<?xml version="1.0"?>
<Lumora>
  <MetaDataStripSet>
    <MetaDataTheme name="  Lens  ">
      <MetaDataEntry name=" Lens Iris "/>
      <MetaDataEntry/>
      <Other name="x"/>
      <MetaDataEntry name="Lens Focus Distance"/>
    </MetaDataTheme>
    <MetaDataTheme>
      <MetaDataEntry name="skipped with its theme"/>
    </MetaDataTheme>
    <MetaDataTheme name="Lens"/>
    <MetaDataTheme name="Clip &amp; Reel"><MetaDataEntry name="Reel"/></MetaDataTheme>
  </MetaDataStripSet>
  <MetaDataStripSet><MetaDataTheme name="second set is not read"/></MetaDataStripSet>
</Lumora>
)";
  TestSupport::TemporaryFolder folder("lumora-theme");
  const std::string path = folder.file("theme.xml");
  TestSupport::writeFile(path, xml);
  std::string lint;
  ASSERT_EQ(xmllint(path, lint), 0) << lint;
  const std::vector<std::string> expected = {"[Lens] <Lens Iris> <Lens Focus Distance>", "[Lens]",
                                             "[Clip & Reel] <Reel>"};
  for (bool fromFile : {true, false}) {
    MetaDataExtractor extractor;
    ExtractorTest::Messages messages(extractor);
    std::vector<MetaDataGroup> groups = {MetaDataGroup("stale")};
    bool ok = false;
    CustomThemeReader(extractor).readCustomTheme(groups, fromFile ? path : xml, fromFile, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(describe(groups), expected);
    EXPECT_EQ(messages.at(1), (std::vector<std::string>{"\tPreparing metadata group ... Lens\n",
                                                        "\tPreparing metadata group ... Lens\n",
                                                        "\tPreparing metadata group ... Clip & Reel\n"}));
    EXPECT_TRUE(messages.at(4).empty());
  }
}

TEST(CustomTheme, RejectedDocuments) {
  const struct {
    std::string name;
    std::string text;
    std::string report;
  } cases[] = {
      {"set as root", "<MetaDataStripSet><MetaDataTheme name=\"A\"/></MetaDataStripSet>", "Not a Custom Metadata XML: "},
      {"no set", "<Lumora><Other/></Lumora>", "Not a Custom Metadata XML: "},
      {"empty", "", "Failed to parse Custom Metadata XML: "},
  };
  for (const auto& c : cases) {
    MetaDataExtractor extractor;
    ExtractorTest::Messages messages(extractor);
    std::vector<MetaDataGroup> groups = {MetaDataGroup("stale")};
    bool ok = true;
    CustomThemeReader(extractor).readCustomTheme(groups, c.text, false, ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_TRUE(groups.empty()) << c.name;
    ASSERT_EQ(messages.at(4).size(), 1u) << c.name;
    EXPECT_EQ(messages.at(4)[0].rfind(c.report, 0), 0u) << c.name << ": " << messages.at(4)[0];
  }
  // A valid set without themes is no failure.
  MetaDataExtractor extractor;
  std::vector<MetaDataGroup> groups;
  bool ok = false;
  CustomThemeReader(extractor).readCustomTheme(groups, "<Lumora><MetaDataStripSet/></Lumora>", false, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(groups.empty());
}

TEST(CustomTheme, BrokenFileReportsTheRowXmllintNames) {
  TestSupport::TemporaryFolder folder("lumora-theme");
  const struct {
    std::string name;
    std::string text;
  } cases[] = {
      {"entry left open", "<Lumora>\n<MetaDataStripSet>\n<MetaDataTheme name=\"Lens\">\n<MetaDataEntry name=\"Iris\">\n"
                          "</MetaDataTheme>\n"},
      {"attribute twice", "<Lumora>\n<MetaDataStripSet>\n<MetaDataTheme name=\"Lens\" name=\"x\"/>\n"
                          "</MetaDataStripSet></Lumora>\n"},
      {"mismatched end tag", "<Lumora>\n  <MetaDataStripSet>\n\n  </MetaDataStrip>\n</Lumora>\n"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.file("broken.xml");
    TestSupport::writeFile(path, c.text);
    std::string lint;
    ASSERT_NE(xmllint(path, lint), 0) << c.name;
    const size_t at = lint.find(path + ":");
    ASSERT_NE(at, std::string::npos) << lint;
    const std::string line = std::to_string(std::stoi(lint.substr(at + path.size() + 1)));
    MetaDataExtractor extractor;
    ExtractorTest::Messages messages(extractor);
    std::vector<MetaDataGroup> groups;
    bool ok = true;
    CustomThemeReader(extractor).readCustomTheme(groups, path, true, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.at(4).size(), 1u);
    const std::string report = messages.at(4)[0];
    EXPECT_EQ(report.rfind("Failed to parse Custom Metadata XML: " + path + "\nDesc: ", 0), 0u) << report;
    EXPECT_NE(report.find(" Row: " + line + "\n"), std::string::npos) << c.name << ": " << report << " xmllint: " << lint;
  }
  // A missing file fails the same way.
  MetaDataExtractor extractor;
  ExtractorTest::Messages messages(extractor);
  std::vector<MetaDataGroup> groups;
  bool ok = true;
  CustomThemeReader(extractor).readCustomTheme(groups, folder.file("absent.xml"), true, ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages.at(4).size(), 1u);
}
