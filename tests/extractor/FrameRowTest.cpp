// One report row per frame: the index column, a separator per group, the
// values with their hex forms, and the column names and QuickTime keys taken
// from the range's first frame.
#include <gtest/gtest.h>

#include <sstream>

#include "CsvReading.h"
#include "extractor/CsvReport.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

MetaDataEntry entry(const std::string& name, const std::string& value, const MetaDataEntry::Attributes& attributes = {}) {
  return MetaDataEntry(name, value, "", "", attributes);
}

MetaDataGroup group(const std::string& name, const std::vector<MetaDataEntry>& entries) {
  MetaDataGroup g(name);
  g.entries = entries;
  return g;
}

// An extractor whose prepared range starts at frame first.
void prepareFrom(MetaDataExtractor& extractor, int first) {
  // The start is set before the range is prepared, since the tests count on frame first being the
  // one that supplies names and keys. The values in start and end are not used afterwards.
  extractor.setRangeStart(first);
  uint32_t start = 0;
  int32_t end = 0;
  extractor.prepareRange(start, end, 100);
}

}  // namespace

// The index is padded to eight characters. One blank column stands between the values of "One" and
// "Two", although an empty group lies between them. With hex output on, an entry without a "Hex"
// attribute still gets its brackets, as in "2 []".
TEST(FrameRow, RowLayoutByGroupsAndOptions) {
  const std::vector<MetaDataGroup> groups = {
      group("One", {entry("A", "1", {{"Hex", "01"}}), entry("B", "2")}),
      group("Empty", {}),
      group("Two", {entry("C", "a")}),
  };
  const struct {
    std::string separator;
    bool hex;
    std::string expected;
  } cases[] = {
      {",", false, "       7,1,2,,a\n"},
      {";x", false, "       7;1;2;;a\n"},  // only the first character counts
      {"tab", false, "       7\t1\t2\t\ta\n"},
      {",", true, "       7,1 [01],2 [],,a []\n"},
  };
  for (const auto& c : cases) {
    // A new extractor for each case keeps one case's separator and hex setting out of the next.
    MetaDataExtractor extractor;
    extractor.setCsvSeparator(c.separator);
    extractor.setHexOutput(c.hex);
    std::ostringstream out;
    std::vector<std::string> names;
    std::vector<std::string> keys;
    CsvReport(extractor.parts()).writeFrameValueRow(7, groups, out, names, keys);
    EXPECT_EQ(out.str(), c.expected) << c.separator << " " << c.hex;
  }
}

TEST(FrameRow, LongIndexIsNotCut) {
  MetaDataExtractor extractor;
  std::ostringstream out;
  std::vector<std::string> names, keys;
  // The index has ten digits, more than the padding, and lies above 2147483647, so a signed 32-bit
  // conversion would show up as a negative number.
  CsvReport(extractor.parts()).writeFrameValueRow(4000000000u, {group("G", {entry("A", "x")})}, out, names, keys);
  EXPECT_EQ(out.str(), "4000000000,x\n");
}

TEST(FrameRow, ColumnsAndKeysComeFromTheRangeFirstFrameOnly) {
  const std::vector<MetaDataGroup> groups = {
      group("G", {entry("Model", "K", {{"QTKEY", "com.kova.camera.CameraModel"}}), entry("Iris", "2.8")})};
  for (bool frameline : {false, true}) {
    MetaDataExtractor extractor;
    extractor.setFramelineOutput(frameline);
    prepareFrom(extractor, 3);
    std::vector<std::string> names, keys;
    std::ostringstream out;
    // Frame 2 lies before the range start of 3 and must leave both lists empty. Frame 3 fills
    // them, and frame 4 must not add the same columns again.
    CsvReport(extractor.parts()).writeFrameValueRow(2, groups, out, names, keys);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(keys.empty());
    CsvReport(extractor.parts()).writeFrameValueRow(3, groups, out, names, keys);
    CsvReport(extractor.parts()).writeFrameValueRow(4, groups, out, names, keys);
    EXPECT_EQ(names, (std::vector<std::string>{"Model", "Iris"}));
    // Keys are collected only with frameline output on. An entry without a "QTKEY" attribute gives
    // "None", which keeps the keys in step with the column names.
    const std::vector<std::string> expectedKeys =
        frameline ? std::vector<std::string>{"com.kova.camera.CameraModel", "None"} : std::vector<std::string>{};
    EXPECT_EQ(keys, expectedKeys);
  }
}

TEST(FrameRow, FreeTextsStayInTheirColumnsForPythonCsv) {
  // Camera free texts (operator, location, user info) may hold anything.
  const std::vector<std::string> values = {"plain", "a,b", "say \"hi\"", "two\nlines", "semi;colon", "tab\there",
                                           "\"", ""};
  for (char separator : {',', ';', '\t'}) {
    TestSupport::TemporaryFolder folder("lumora-framerow");
    MetaDataExtractor extractor;
    extractor.setCsvSeparator(std::string(1, separator));
    std::vector<MetaDataEntry> entries;
    for (const std::string& v : values) entries.push_back(entry("V", v));
    std::ostringstream out;
    std::vector<std::string> names, keys;
    CsvReport(extractor.parts()).writeFrameValueRow(0, {group("Clip", entries)}, out, names, keys);
    TestSupport::writeFile(folder.file("row.csv"), out.str());
    const auto rows = ExtractorTest::readCsvWithPython(folder.file("row.csv"), separator);
    // The value with a line break has to stay inside one quoted field; otherwise the reader would
    // find two rows.
    ASSERT_EQ(rows.size(), 1u) << int(separator);
    // The index column comes back with its padding, since Python's reader keeps leading spaces by
    // default.
    std::vector<std::string> expected = {"       0"};
    expected.insert(expected.end(), values.begin(), values.end());
    EXPECT_EQ(rows[0], expected) << int(separator);
  }
}
