// The look exports of the extractor: the camera's look file, ASC CDL XML and
// the file names built from look names, read back by independent readers
// (the test tree's .kvl reader, xmllint, PyOpenColorIO).
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <sstream>

#include "ExtractorTestSupport.h"
#include "base/LookFileName.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/LookExports.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

using CameraImageCore::NoCamImageCore;

namespace {

// Slope, offset, power red to blue, then saturation, by parameter id.
const std::pair<int, double> kLookParameters[10] = {{3011, 1.25},  {3012, 0.9},   {3013, 1.1}, {3001, 0.01},
                                                    {3002, -0.02}, {3003, 0.003}, {3021, 1.1}, {3022, 0.95},
                                                    {3023, 1.0},   {3040, 0.8}};

// Returns nothing because ASSERT_EQ needs a void function. A refused parameter ends this helper
// and marks the test as failed, but the calling test body goes on.
void applyLook(NoCamImageCore& core) {
  for (const auto& [id, value] : kLookParameters) ASSERT_EQ(core.setParameter(id, value), 0) << id;
}

// Lets the test tree's own parser read the look file and turns its name=value lines into a map.
// The exit code is checked with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
std::map<std::string, std::string> parseKvl(const std::string& path) {
  std::string out;
  const std::string tool = std::string(LUMORA_SOURCE_DIR) + "/tests/colorcore/data/kvl_tool.py";
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), tool, "parse", path}, &out), 0);
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Splitting at the first equals sign keeps later ones in the value; lines without one are
    // skipped.
    const auto at = line.find('=');
    if (at != std::string::npos) fields[line.substr(0, at)] = line.substr(at + 1);
  }
  return fields;
}

// Member order counts: the message recorder needs the extractor and the prefix needs the folder,
// so both come after what they use. The prefix is the start of a file name, to which the exports
// add an underscore, the look name and the extension.
struct LookExport : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-lookexport"};
  MetaDataExtractor extractor;
  ExtractorTest::Messages messages{extractor};
  NoCamImageCore core{1, 3};
  std::string prefix = folder.file("A001C002");
};

}  // namespace

TEST(LookFileName, LookNamesBecomeOneComponentBesideThePrefix) {
  // One lower-case .kvl is taken off the end, once and no more. Separators and control characters
  // become underscores, and so do leading dots: in ../../etc/passwd the two dots and the slash
  // give three, after the one that joins prefix and name. In the last case the encoded control
  // character C2 85 becomes one underscore, while the cut-off sequence E2 82 becomes one per byte.
  const struct {
    const char* look;
    const char* path;
  } cases[] = {
      {"Day", "out/clip_Day"},
      {"Day.kvl", "out/clip_Day"},
      {"Day.KVL", "out/clip_Day.KVL"},
      {"Day.kvl.kvl", "out/clip_Day.kvl"},
      {"../../etc/passwd", "out/clip____.._etc_passwd"},
      {"a\\b/c", "out/clip_a_b_c"},
      {"..hidden", "out/clip___hidden"},
      {"tab\tand\nline", "out/clip_tab_and_line"},
      {"", "out/clip_"},
      {"Blühend", "out/clip_Blühend"},
      // No byte outside printable text reaches a name.
      {"\xff\xff\xff", "out/clip____"},
      {"a\xc3(b\xc2\x85"
       "c\xe2\x82",
       "out/clip_a_(b_c__"},
  };
  for (const auto& c : cases) EXPECT_EQ(lookExportPath("out/clip", c.look), c.path) << c.look;
  // The length is given because a string built from the bare literal would end at the zero byte.
  EXPECT_EQ(safeFileNameComponent(std::string("a\0b", 3)), "a_b");
  EXPECT_EQ(safeFileNameComponent("Academy/ASC Common LUT Format"), "Academy_ASC Common LUT Format");
}

TEST_F(LookExport, LookFileHoldsTheCoreBytesAndParsesToItsLook) {
  applyLook(core);
  unsigned size = 0;
  // The size is asked for first because writeLookFile() receives a bare pointer and cannot tell
  // how much room there is.
  ASSERT_EQ(core.getLookDataSize(false, size), 0);
  std::string expected(size, '\0');
  ASSERT_EQ(core.writeLookFile(expected.data(), false), 0);

  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLookFile(prefix, "Night.kvl", &core);
  // The .kvl of the look name is removed and added again, so the file does not end in .kvl.kvl.
  const std::string path = prefix + "_Night.kvl";
  const std::string written = TestSupport::readFile(path);
  EXPECT_EQ(written, expected);
  // Makes sure the compared bytes include a newline, the one byte that text-mode output changes on
  // some platforms.
  EXPECT_NE(written.find('\n'), std::string::npos);
  EXPECT_EQ(messages.at(2), std::vector<std::string>{"KLF2 - Finished Look File: " + path + "\n"});

  auto fields = parseKvl(path);
  EXPECT_EQ(fields["magic"], "FLVK");
  EXPECT_EQ(fields["crc_ok"], "1");
  EXPECT_EQ(fields["layout_ok"], "1");
  std::istringstream ids(fields["ids"]), values(fields["values"]);
  std::map<int, double> stored;
  // Ids and values are two parallel comma lists; reading stops with the shorter one.
  for (std::string id, value; std::getline(ids, id, ',') && std::getline(values, value, ',');)
    stored[std::stoi(id)] = std::stod(value);
  // An id absent from the file reads as 0 from the map and still fails, because the smallest
  // magnitude in the table is 0.003, far above the tolerance.
  for (const auto& [id, value] : kLookParameters) EXPECT_NEAR(stored[id], value, 1e-6) << id;
}

TEST_F(LookExport, AscCdlIsXmlWithTheTenValues) {
  applyLook(core);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles())
      .exportAscCdl(prefix, "Night & <Day>.kvl", &core);
  // Ampersand and angle brackets stay in the file name, whereas the XML below needs them escaped.
  // The description also keeps the .kvl that the file name loses.
  const std::string path = prefix + "_Night & <Day>.asc.cdl";
  ASSERT_EQ(messages.at(2), std::vector<std::string>{"KLF2 - Finished ASC CDL file: " + path + "\n"});
  const std::string text = TestSupport::readFile(path);
  // Searching backwards from position 0 can match at the very start or nowhere, which makes this a
  // prefix check.
  EXPECT_EQ(
      text.rfind("<!-- ASC CDL Parameters written by KOVAMetaExtract --> \n"
                 "<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\">\n"
                 "\t<InputDescription>Corresponding to Look File Night &amp; &lt;Day&gt;.kvl </InputDescription>\n",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find("\t\t\t\t<Slope> 1.25 0.9 1.1 </Slope>\n\t\t\t\t<Offset> 0.01 -0.02 0.003 </Offset>\n"
                      "\t\t\t\t<Power> 1.1 0.95 1 </Power>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\t\t\t\t<Saturation> 0.8 </Saturation>\n"), std::string::npos);
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path}), 0);

  // OpenColorIO reads ".cdl" files by their extension; a copy keeps that one.
  const std::string copy = folder.file("look.cdl");
  TestSupport::writeFile(copy, text);
  std::string out;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import sys, PyOpenColorIO as O\n"
                                     "t = O.CDLTransform.CreateFromFile(sys.argv[1], '')\n"
                                     "print(*t.getSlope(), *t.getOffset(), *t.getPower(), t.getSat())\n",
                                     copy},
                                    &out),
            0);
  std::istringstream read(out);
  // The script prints slope, offset, power and saturation in the order of the parameter table, so
  // both can be walked together.
  for (const auto& [id, value] : kLookParameters) {
    double v = 0;
    ASSERT_TRUE(read >> v) << out;
    EXPECT_NEAR(v, value, 1e-6) << id;
  }
}

TEST_F(LookExport, DefaultsAndNumbersAsPercentG) {
  // Printed in the C locale whatever the process's locale is.
  const char* before = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // Below 0.0001 the %g format changes to an exponent, hence 1e-05 in the expected text.
  ASSERT_EQ(core.setParameter(3001, 0.00001), 0);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportAscCdl(prefix, "Day", &core);
  if (before != nullptr) std::setlocale(LC_NUMERIC, "C");
  const std::string text = TestSupport::readFile(prefix + "_Day.asc.cdl");
  EXPECT_NE(text.find("<Slope> 1 1 1 </Slope>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Offset> 1e-05 0 0 </Offset>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Power> 1 1 1 </Power>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Saturation> 1 </Saturation>"), std::string::npos) << text;
}

// A null core must be accepted by the three exports without a file, a message or a crash.
TEST_F(LookExport, WithoutCoreNothingHappens) {
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLookFile(prefix, "Day", nullptr);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportAscCdl(prefix, "Day", nullptr);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLut3d(prefix, "Day", nullptr);
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_TRUE(messages.all().empty());
}

TEST_F(LookExport, UnwritableOutputIsReportedWithoutFinished) {
  // The folder in this prefix does not exist, and the exports are expected to report that rather
  // than create it.
  const std::string missing = folder.file("no-such-folder/A001");
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLookFile(missing, "Day", &core);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportAscCdl(missing, "Day", &core);
  EXPECT_TRUE(messages.at(2).empty());
  EXPECT_EQ(messages.at(4),
            (std::vector<std::string>{"KLF2 - Error while saving Look File: " + missing + "_Day.kvl.\n",
                                      "KLF2 - Error while saving ASC CDL file: " + missing + "_Day.asc.cdl.\n"}));
}

TEST_F(LookExport, AFullDiskIsAFailedWrite) {
  {
    // No file grows past eight bytes, as on a full disk: seen at the flush.
    TestSupport::FileSizeLimit limit(8);
    LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportLookFile(prefix, "Day", &core);
    LookExports(extractor, extractor.getSettings(), extractor.outputFiles()).exportAscCdl(prefix, "Day", &core);
  }
  EXPECT_TRUE(messages.at(2).empty());
  EXPECT_EQ(messages.at(4).size(), 2u);
  // Not even the first eight bytes may stay behind: a failed export removes its partial file.
  EXPECT_TRUE(folder.entries().empty());
}
