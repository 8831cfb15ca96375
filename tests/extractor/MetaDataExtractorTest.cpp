/*
 * Checks the extractor's defaults, its LUT format and colour space tables, the frame range
 * arithmetic and the small text and path helpers. Tests build their own extractor, change it
 * through setters and compare what the getters and reports give back. Messages is tied to an
 * extractor and collects its reports by level, so it must exist before the call whose reports are
 * checked. The format and colour space tables are shared between extractors, which is why one test
 * builds extractors in parallel. The baker test needs a Python interpreter that can import
 * PyOpenColorIO.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "ExtractorTestSupport.h"
#include "extractor/CygdrivePath.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"

using ExtractorTest::Messages;

TEST(MetaDataExtractor, FreshDefaults) {
  MetaDataExtractor extractor;
  const LutExportSettings& lut = extractor.getLutSettings();
  EXPECT_EQ(lut.displayName, "Iridas");
  EXPECT_EQ(lut.formatName, "iridas_cube");
  EXPECT_EQ(lut.extension, "cube");
  EXPECT_EQ(lut.lutSizes, std::set<int>({16, 17, 32, 33, 64, 65}));
  EXPECT_EQ(lut.colorSpaceId, 0);
  EXPECT_EQ(lut.lutSize, 33);
  EXPECT_FALSE(lut.includeCdl);
  EXPECT_EQ(extractor.getColorSpaceName(), "REC-709");
  EXPECT_EQ(extractor.getAudioChannelMask(), -1);
  EXPECT_EQ(extractor.getRangeStart(), -1);
  EXPECT_EQ(extractor.getRangeEnd(), -1);
  EXPECT_EQ(extractor.getCsvSeparator(), ",");
  EXPECT_FALSE(extractor.getHexOutput());
  EXPECT_FALSE(extractor.getFramelineOutput());
  // A negative start is stored as 0 and the stored value is returned, so this call does not bring
  // back the -1 of a fresh extractor.
  EXPECT_EQ(extractor.setRangeStart(-5), 0);
  EXPECT_EQ(extractor.getRangeStart(), 0);
}

// The format table follows what the installed OpenColorIO baker writes, as
// its Python binding lists it, with the display-name rules applied.
TEST(MetaDataExtractor, LutFormatsFollowTheBaker) {
  std::string listed;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import PyOpenColorIO as o\n"
                                     "for name, ext in o.Baker.getFormats(): print(name + '|' + ext)\n"},
                                    &listed),
            0);
  // Both extractors are built before the table is read, so a second construction that added or
  // changed rows would show in the comparison below.
  const MetaDataExtractor first;
  const MetaDataExtractor second;
  std::map<std::string, std::string> expected;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find('|'));
    // The baker lists this format but the table leaves it out; the count of "Iridas (ITX)" below
    // holds that rule.
    if (name == "iridas_itx") continue;
    // Name and extension are joined into one string so that a single map comparison covers both,
    // as in "iridas_cube.cube" under the key "Iridas".
    expected[lutFormatDisplayName(name).second] = name + "." + line.substr(line.find('|') + 1);
  }
  std::map<std::string, std::string> actual;
  for (const auto& [displayName, row] : lutFormatTable()) {
    actual[displayName] = row.formatName + "." + row.extension;
    EXPECT_EQ(row.lutSize, 0);
    EXPECT_EQ(row.colorSpaceId, 0);
  }
  // Comparing whole maps catches a missing row as well as one the baker does not know.
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(lutFormatTable().count("Iridas (ITX)"), 0u);
  EXPECT_EQ(lutFormatTable().at("Filmlight").lutSizes, std::set<int>({16, 32, 64}));
  // This name has no display name of its own: it comes back unchanged, with 33 as its only size.
  EXPECT_EQ(lutFormatDisplayName("resolve_cube"), std::make_pair(std::set<int>{33}, std::string("resolve_cube")));

  const std::vector<std::string> formats = first.listLutFormats();
  // The name is right-aligned to 25 columns, here 16 spaces and 9 letters. Two spaces follow, then
  // each size with a space behind it.
  EXPECT_NE(std::find(formats.begin(), formats.end(), std::string(16, ' ') + "Cinespace  33 "), formats.end());
  EXPECT_NE(std::find(formats.begin(), formats.end(), "                   Iridas  16 17 32 33 64 65 "), formats.end());
}

TEST(MetaDataExtractor, ColorSpaces) {
  const MetaDataExtractor extractor;
  // The list is in alphabetical order, not in id order: REC-709 has id 0 but stands last.
  EXPECT_EQ(extractor.listColorSpaces(), std::vector<std::string>({"P3-D60", "P3-D65", "P3-DCI", "REC-2020",
                                                                   "REC-2100-HLG", "REC-2100-PQ", "REC-709"}));
  EXPECT_EQ(MetaDataExtractor::colorSpaceNameForId(0), "REC-709");
  EXPECT_EQ(MetaDataExtractor::colorSpaceNameForId(6), "REC-2100-HLG");
  // Ids run from 0 to 6; a value on either side gives an empty name instead of an error.
  EXPECT_EQ(MetaDataExtractor::colorSpaceNameForId(7), "");
  EXPECT_EQ(MetaDataExtractor::colorSpaceNameForId(-1), "");
}

// Extractors are made on several threads at once; the shared tables are
// filled once and then only read.
TEST(MetaDataExtractor, ConcurrentConstruction) {
  std::vector<std::thread> threads;
  // Sized before the first thread starts, so the vector never reallocates and each thread writes
  // only its own element.
  std::vector<std::string> names(8);
  for (size_t i = 0; i < names.size(); ++i)
    threads.emplace_back([&names, i] {
      const MetaDataExtractor extractor;
      names[i] = extractor.getLutSettings().displayName + MetaDataExtractor::colorSpaceNameForId(5);
    });
  // The names may be read only after every thread has been joined.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& name : names) EXPECT_EQ(name, "IridasREC-2100-PQ");
}

TEST(MetaDataExtractor, PrepareRange) {
  // The range set by the caller includes its last frame, while the resulting end is one past it:
  // 10 to 19 gives first 10 and end 20. Lens lag asks for 5 more frames but stops at frameCount -
  // 1, so 0 to 97 of 100 ends at 99, an overplus of 1, and 0 to 98 gains nothing and reports no
  // lag. A start past the end falls back to 0, and a start past the clip becomes its last frame.
  // With no frames the reported last frame is 0 - 1 in unsigned arithmetic, 4294967295.
  struct Case {
    int frameCount, rangeStart, rangeEnd;
    bool lensLag;
    uint32_t first;
    int32_t end;
    std::vector<std::string> reports;
  } cases[] = {
      {100, -1, -1, false, 0, 100, {"Preparing range : 0-99\n"}},
      {100, 10, 19, false, 10, 20, {"Preparing range : 10-19\n"}},
      {100, 10, 19, true, 10, 25, {"Preparing range : 10-19\n", "Lag overplus: 10-24, actual overplus: 5\n"}},
      {100, 0, 97, true, 0, 99, {"Preparing range : 0-97\n", "Lag overplus: 0-98, actual overplus: 1\n"}},
      {100, 0, 98, true, 0, 99, {"Preparing range : 0-98\n"}},
      {100, 50, 19, false, 0, 20, {"Preparing range : 0-19\n"}},
      {100, 150, -1, false, 99, 100, {"Preparing range : 99-99\n"}},
      {0, -1, -1, false, 0, 0, {"Preparing range : 0-4294967295\n"}},
  };
  for (const Case& c : cases) {
    MetaDataExtractor extractor;
    const Messages messages(extractor);
    // For -1 the setter is not called, which leaves the bound unset; passing a negative start
    // would store 0 instead.
    if (c.rangeStart >= 0) extractor.setRangeStart(c.rangeStart);
    if (c.rangeEnd >= 0) extractor.setRangeEnd(c.rangeEnd);
    extractor.setLensLag(c.lensLag);
    // Neither 77 is an expected result, so an output that was not written fails the comparison.
    uint32_t first = 77;
    int32_t end = 77;
    extractor.prepareRange(first, end, c.frameCount);
    EXPECT_EQ(first, c.first) << c.rangeStart << ".." << c.rangeEnd;
    EXPECT_EQ(end, c.end) << c.rangeStart << ".." << c.rangeEnd;
    EXPECT_EQ(messages.at(1), c.reports);
  }
}

TEST(MetaDataExtractor, SettingsAndHelpers) {
  MetaDataExtractor extractor;
  // The word tab in these spellings and the two characters \t become a real tab. Other text is cut
  // to its first character, so ";x" gives ";" and a lone "t" stays a letter; empty text stays
  // empty.
  for (const auto& [text, separator] : std::vector<std::pair<std::string, std::string>>{
           {"TAB", "\t"}, {"\\t", "\t"}, {"Tab", "\t"}, {";x", ";"}, {"", ""}, {"t", "t"}}) {
    extractor.setCsvSeparator(text);
    EXPECT_EQ(extractor.getCsvSeparator(), separator) << text;
  }
  // The output folder gets the same drive rewriting that CygdrivePaths checks on its own.
  extractor.setOutputFolder("/cygdrive/e/reports");
  EXPECT_EQ(extractor.getOutputFolder(), "e:/reports");
  extractor.setLensSectionBorders("Lens Model", "EF Lens IS active");
  EXPECT_EQ(extractor.getLensSectionBorders().second, "EF Lens IS active");
  EXPECT_EQ(MetaDataExtractor::countDigits(0), 1);
  EXPECT_EQ(MetaDataExtractor::countDigits(10), 2);
  EXPECT_EQ(MetaDataExtractor::countDigits(999), 3);
  // The largest 64-bit value, 18446744073709551615, has 20 digits; zero still counts as one.
  EXPECT_EQ(MetaDataExtractor::countDigits(UINT64_MAX), 20);

  const Messages messages(extractor);
  long reported = -1;
  extractor.progress.connect([&](long const& frame) { reported = frame; });
  extractor.reportProgress(42);
  extractor.reportMessage(2, "done\n");
  EXPECT_EQ(reported, 42);
  EXPECT_EQ(messages.all(), (std::vector<std::pair<unsigned, std::string>>{{2u, "done\n"}}));
}

TEST(MetaDataExtractor, CygdrivePaths) {
  // Only a single letter followed by a slash is taken as a drive. Two letters, a digit or nothing
  // in that place leave the path as it was.
  for (const auto& [path, normalized] : std::vector<std::pair<std::string, std::string>>{
           {"/cygdrive/d/clips/a.mov", "d:/clips/a.mov"},
           {"/cygdrive/dd/x", "/cygdrive/dd/x"},
           {"/cygdrive/", "/cygdrive/"},
           {"/cygdrive/d/", "d:/"},
           {"/cygdrive/1/clips", "/cygdrive/1/clips"},
           {"/media/clips/a.mov", "/media/clips/a.mov"}})
    EXPECT_EQ(normalizeCygdrivePath(path), normalized) << path;
}

TEST(MetaDataExtractor, DirectoryEntryFilter) {
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  // The match ignores case and may sit anywhere in the path, even at the end of a file name, but
  // it needs the leading dot: a plain AppleDouble folder is accepted. The report shows the path in
  // upper case.
  for (const auto& [path, accepted] : std::vector<std::pair<std::string, bool>>{
           {"/media/.AppleDouble/clip.mov", false},
           {"/media/x.appledouble", false},
           {"/media/AppleDouble/clip.mov", true},
           {"/media/clip.mov", true}})
    EXPECT_EQ(extractor.clipScan().acceptDirectoryEntry(std::filesystem::directory_entry(path)), accepted) << path;
  EXPECT_EQ(messages.at(1), std::vector<std::string>({"Skipping special file/folder: /MEDIA/.APPLEDOUBLE/CLIP.MOV\n",
                                                      "Skipping special file/folder: /MEDIA/X.APPLEDOUBLE\n"}));
}
