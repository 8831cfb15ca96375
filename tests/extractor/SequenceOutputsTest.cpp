/*
 * Feeds the extractor's sequence output writer with hand-made records and checks the files it
 * leaves and the messages it logs. Render settings are collected frame by frame through
 * addRenderSettings and written later by writeRenderSettingsFile, whereas the look exports receive
 * all their records in one call. The fixture supplies a temporary folder, an extractor and a
 * message collector; tests that loop over cases create a fresh extractor for each, because records
 * stay with the extractor. Finished files are reported at level 2 and failures at level 4.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ExtractorTestSupport.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/SequenceOutputWriter.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

struct SequenceOutputs : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-seqoutputs"};
  MetaDataExtractor extractor;
  // Declared after the extractor because members are built in declaration order and this one needs
  // it; it is also destroyed first.
  Messages messages{extractor};

  // Builds a settings header whose other fields are zero. strncpy fills the rest of each field
  // with zeros, but a string as long as the field or longer is stored without a terminating zero,
  // so keep the names short.
  static RawConverterMetaData block(const char* magic, uint32_t version, const char* id) {
    RawConverterMetaData record{};
    std::strncpy(record.name, magic, sizeof record.name);
    record.version = version;
    std::strncpy(record.creator, id, sizeof record.creator);
    return record;
  }

  // Has a Python script write a frame file with the given look name, placement of the look block
  // and state of the design data. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value, so the path comes back even when the script fails.
  std::string rawFrame(const std::string& name, const std::string& look, const char* blockPlace,
                       const char* design) {
    const std::string path = folder.file(name);
    EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_TEST_DATA_DIR) + "/raw_look_frame.py", path, look,
                                       blockPlace, design}),
              0);
    return path;
  }

  // Compares whole messages, not parts of them, so the text must include its line breaks.
  bool hasMessage(unsigned level, const std::string& text) const {
    const auto all = messages.at(level);
    return std::find(all.begin(), all.end(), text) != all.end();
  }
};

}  // namespace

// Only a change of the renderer settings makes a record, at the first frame
// it applies to; a return to earlier settings is a change too.
TEST_F(SequenceOutputs, RenderSettingsRecordEachChange) {
  // The expected indices are the frames where the text differs from the frame before, plus frame
  // 0. For A, B, B, C that gives 0, 1 and 3, since frame 2 repeats B. Ten A, ten B and five A give
  // 0, 10 and 20.
  const struct {
    std::vector<std::string> perFrame;
    std::vector<int> indices;
  } cases[] = {
      {std::vector<std::string>(12, "A"), {0}},
      {[] {
         std::vector<std::string> v(10, "A");
         v.insert(v.end(), 10, "B");
         v.insert(v.end(), 5, "A");
         return v;
       }(),
       {0, 10, 20}},
      {{"A", "B", "B", "C"}, {0, 1, 3}},
  };
  for (const auto& c : cases) {
    MetaDataExtractor fresh;
    // The header block is the same for every frame, so only the settings text can cause a new
    // record.
    for (size_t i = 0; i < c.perFrame.size(); ++i)
      fresh.sequenceOutputs().addRenderSettings(static_cast<int>(i), block("KVRS", 2, "lumora"), c.perFrame[i]);
    std::vector<int> indices;
    for (const auto& record : fresh.sequenceOutputs().getRendererSettings()) indices.push_back(record.frameIndex);
    EXPECT_EQ(indices, c.indices);
  }
}

TEST_F(SequenceOutputs, RenderSettingsFileListsTheRecords) {
  // Frame 4 repeats the settings of frame 3 and adds nothing, so the file states a total of 2 and
  // lists the indices 3 and 9.
  extractor.sequenceOutputs().addRenderSettings(3, block("KVRS", 2, "converter one"), "exposure=1\nlook=Day");
  extractor.sequenceOutputs().addRenderSettings(4, block("KVRS", 2, "converter one"), "exposure=1\nlook=Day");
  // The longer magic and the two-digit version show that neither is cut when printed.
  extractor.sequenceOutputs().addRenderSettings(9, block("KVRS-LONG-MAGIC", 17, "two"), "exposure=2");
  const std::string base = folder.file("shot");
  extractor.sequenceOutputs().writeRenderSettingsFile(base);
  EXPECT_EQ(TestSupport::readFile(base + "_RenderSettings.txt"),
            "/* \n"
            "   Render settings file created by KOVAMetaExtract.\n"
            "   Settings apply at frame index INDEX (and beyond),i.e.\n"
            "   any subsequent entry denotes a change of render settings.\n"
            "   Total number of disjoint settings applied to this sequence: 2\n"
            "*/\n\n"
            "INDEX   :3\nMagic   :KVRS\nVersion :2\nId      :converter one\n------------------\n"
            "exposure=1\nlook=Day\n\n"
            "INDEX   :9\nMagic   :KVRS-LONG-MAGIC\nVersion :17\nId      :two\n------------------\n"
            "exposure=2\n\n");
  EXPECT_TRUE(hasMessage(2, "Finished (txt): " + base + "_RenderSettings.txt\n"));
}

TEST_F(SequenceOutputs, NoSettingsNoFileAndFailuresAreReported) {
  // Without any record the writer returns without creating a file, not even one with just the
  // header.
  extractor.sequenceOutputs().writeRenderSettingsFile(folder.file("shot"));
  EXPECT_TRUE(folder.entries().empty());
  // A record is needed first, otherwise the next call would have nothing to write and could not
  // fail. The writer does not create the folder "missing", so opening the file fails.
  extractor.sequenceOutputs().addRenderSettings(0, block("KVRS", 1, "x"), "a");
  extractor.sequenceOutputs().writeRenderSettingsFile(folder.file("missing/shot"));
  EXPECT_TRUE(messages.at(2).empty());
  EXPECT_EQ(messages.at(4), std::vector<std::string>{"Error while writing (txt): " + folder.file("missing/shot") +
                                                     "_RenderSettings.txt\n"});
}

// Look XML files carry the comment header and the look; a look name from a
// header stays one file-name component beside the base.
TEST_F(SequenceOutputs, LookXmlFilesAreWellFormedAndStayBesideTheBase) {
  // The second name would leave the folder if used as it stands. Its two leading dots and both
  // slashes become underscores, giving "___.._escape"; with the separator after the base, the file
  // is "shot____.._escape.xml".
  const std::vector<LookFileRecord> looks = {
      {4, "Day", "<Look><Name>Day</Name></Look>"},
      {17, "../../escape", "<Look><Name>Night</Name></Look>"},
  };
  const std::string base = folder.file("shot");
  extractor.sequenceOutputs().writeLookXmlFiles(base, looks);
  // Comparing the full set of entries also shows that no further file was left in the folder.
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"shot_Day.xml", "shot____.._escape.xml"}));
  const std::string day = TestSupport::readFile(base + "_Day.xml");
  EXPECT_EQ(day,
            "<!-- Look file created by KOVAMetaExtract -->\n"
            "<!-- Original Look file name : Day -->\n"
            "<!-- Appears at frame index  : 4 (check csv file) -->\n\n"
            "<Look><Name>Day</Name></Look>\n");
  for (const char* name : {"shot_Day.xml", "shot____.._escape.xml"}) {
    SCOPED_TRACE(name);
    // xmllint returns a nonzero code for XML that is not well formed; --noout keeps it from
    // printing the document.
    EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", folder.file(name)}), 0);
    EXPECT_TRUE(hasMessage(2, "Finished (xml): " + folder.file(name) + "\n"));
  }
}

// The KLF2 exports of each look name, from its first frame: the look block
// and its design data are read from the frame file where they lie inside it.
TEST_F(SequenceOutputs, KlfExportsReadTheLookBlockInsideTheFrame) {
  // The texts in absent matter as much as those in present: with unset design data, the block is
  // still read but no design or LUT message may appear. The outside case asks for set design data,
  // yet neither the block nor the design data may be reported.
  const struct {
    const char* block;
    const char* design;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"inside",
       "set",
       {"KLF2 - Extracted KOVARAW LookLut block\n", "KLF2 - ColorSpace: LogC-Wide\n",
        "KLF2 - Custom 3D LutFileName: custom.cube\n", "KLF2 - Lut Design Data is set\n",
        "KLF2 - Reading Lut Design Data, Version 7\n", "KLF2 - Lut Data is set\n"},
       {}},
      {"inside",
       "unset",
       {"KLF2 - Extracted KOVARAW LookLut block\n", "KLF2 - ColorSpace: LogC-Wide\n"},
       {"KLF2 - Lut Design Data is set\n", "KLF2 - Lut Data is set\n"}},
      {"outside", "set", {}, {"KLF2 - Extracted KOVARAW LookLut block\n", "KLF2 - Lut Design Data is set\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.design);
    MetaDataExtractor fresh;
    Messages reports(fresh);
    // The case is part of both the frame and the output name, because all cases share the
    // fixture's folder and one case must not read another's files.
    const std::string frame = rawFrame(std::string("frame_") + c.block + c.design + ".kov", "Night", c.block, c.design);
    const std::string base = folder.file(std::string("out_") + c.block + c.design);
    // The map key is the frame index, and the record names the frame file to open together with
    // its look.
    fresh.sequenceOutputs().exportSequenceLooks(base, {{12, LookNameRecord{frame, "Night", true}}});
    const auto level2 = reports.at(2);
    // The line that names the frame is logged in every case, even when the block turns out to lie
    // outside the file.
    EXPECT_NE(std::find(level2.begin(), level2.end(), "\nKLF2 - Look in frame " + frame + "\n"), level2.end());
    for (const auto& text : c.present)
      EXPECT_NE(std::find(level2.begin(), level2.end(), text), level2.end()) << text;
    for (const auto& text : c.absent) EXPECT_EQ(std::find(level2.begin(), level2.end(), text), level2.end()) << text;
    const auto level4 = reports.at(4);
    const bool outsideReported = std::find(level4.begin(), level4.end(),
                                           "KLF2 - Look block outside the frame file\n") != level4.end();
    // Checks both directions: the error must appear for the outside case and must not appear for
    // the others.
    EXPECT_EQ(outsideReported, std::string(c.block) == "outside");
    // The header's CDL values reach the ASC CDL export whatever the block.
    const std::string cdl = TestSupport::readFile(base + "_Night.asc.cdl");
    EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", base + "_Night.asc.cdl"}), 0);
    // The numbers come from the generated frame's header, and the search includes the spaces
    // inside the tags, so a change in number format fails here.
    EXPECT_NE(cdl.find("<Slope> 1.1 1.2 1.3 </Slope>"), std::string::npos) << cdl;
    EXPECT_NE(cdl.find("<Saturation> 0.75 </Saturation>"), std::string::npos) << cdl;
  }
}

TEST_F(SequenceOutputs, KlfExportsSkipAFrameThatDoesNotOpen) {
  extractor.sequenceOutputs().exportSequenceLooks(folder.file("out"),
                                                  {{0, LookNameRecord{folder.file("gone.kov"), "Day", true}}});
  // The frame is announced before it is opened, so this line is the only one at level 2. No CDL
  // file follows, since its values would have come from the header of that frame.
  EXPECT_EQ(messages.at(2), std::vector<std::string>{"\nKLF2 - Look in frame " + folder.file("gone.kov") + "\n"});
  EXPECT_TRUE(folder.entries().empty());
}
