/*
 * Checks that getClipMetaData fills a caller's map with the four snapshot texts of a DPX frame and
 * adds nothing when it finds none. Each test names a path in its own temporary folder and attaches
 * a message recorder to the extractor before the call. The whole map is then compared, so a stray
 * key fails too. Level 1 messages carry progress and the not-found notice, level 4 the errors.
 */
#include <gtest/gtest.h>

#include "ExtractorTestSupport.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;
using TestSupport::TemporaryFolder;

namespace {

using Keys = std::map<std::string, std::string>;

// The four keys stand in the order of snapshotRecord's arguments.
const char* const kLook = "com.kova.camera.look.name";
const char* const kExposure = "com.kova.camera.ExposureIndexAsa";
const char* const kWhite = "com.kova.camera.WhiteBalanceKelvin";
const char* const kGamma = "com.kova.camera.ColorGammaSxS";

}  // namespace

TEST(ClipMetaData, SnapshotKeysOfADpxFrame) {
  TemporaryFolder folder;
  const std::string path = folder.file("snapshot.dpx");
  // The snapshot record comes second, so the reader has to get past another chunk to reach it.
  ExtractorTest::writeDpx(path, 4, 2,
                          {{"KOVA.RAWRENDERER", std::string(120, 'r')},
                           {"KOVA.KORINMETADATA", ExtractorTest::snapshotRecord("Day", "800", "5600", "LOOK")}});
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  Keys keys;
  extractor.getClipMetaData(path, keys);
  EXPECT_EQ(keys, (Keys{{kLook, "Day"}, {kExposure, "800"}, {kWhite, "5600"}, {kGamma, "LOOK"}}));
  EXPECT_TRUE(messages.at(4).empty());

  // Keys already in the map win: the look stays "mine" although the frame says "Day", and only the
  // absent keys are added.
  Keys filled{{kLook, "mine"}, {"other", "kept"}};
  extractor.getClipMetaData(path, filled);
  EXPECT_EQ(filled, (Keys{{kLook, "mine"}, {"other", "kept"}, {kExposure, "800"}, {kWhite, "5600"}, {kGamma, "LOOK"}}));

  const std::string full(32, 'L');
  ExtractorTest::writeDpx(path, 4, 2,
                          {{"KOVA.KORINMETADATA", ExtractorTest::snapshotRecord(full, "", "3200", "REC-709")}});
  // Without clearing, the values of the first frame would be kept and hide those of the new one.
  keys.clear();
  extractor.getClipMetaData(path, keys);
  EXPECT_EQ(keys, (Keys{{kLook, full}, {kExposure, ""}, {kWhite, "3200"}, {kGamma, "REC-709"}}));
}

TEST(ClipMetaData, FramesWithoutSnapshotRecords) {
  TemporaryFolder folder;
  ASSERT_EQ(TestSupport::runProgram({"convert", "-size", "4x3", "xc:gray", "-depth", "10", folder.file("plain.dpx")}),
            0);
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  Keys keys{{"kept", "1"}};
  extractor.getClipMetaData(folder.file("plain.dpx"), keys);
  EXPECT_EQ(keys, (Keys{{"kept", "1"}}));
  EXPECT_EQ(messages.at(1).back(), "Metadata not found in DPX\n");
  EXPECT_TRUE(messages.at(4).empty());

  // A folder is scanned, then taken for a frame that cannot be opened.
  const Messages folderMessages(extractor);
  // The second recorder holds the messages of this call only, which lets the full list be
  // compared.
  extractor.getClipMetaData(folder.path(), keys);
  EXPECT_EQ(keys, (Keys{{"kept", "1"}}));
  EXPECT_EQ(folderMessages.at(1), std::vector<std::string>(
                                     {"Scanning for QuickTime ...", "Scanning for Mxf ...\n", "Scanning ...\n", "Metadata not found in DPX\n"}));
}

TEST(ClipMetaData, SequencePatternsAreNotRead) {
  TemporaryFolder folder;
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  Keys keys;
  // No such file exists; the call stops after the scan, without even the not-found notice.
  extractor.getClipMetaData(folder.file("shot_[0001-0010].dpx"), keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(messages.at(1), std::vector<std::string>({"Scanning ...\n"}));
}

// A damaged frame gives its reader's error and no keys.
TEST(ClipMetaData, DamagedUserData) {
  TemporaryFolder folder;
  const std::string path = folder.file("cut.dpx");
  ExtractorTest::writeDpx(path, 4, 2, {{"KOVA.KORINMETADATA", ExtractorTest::snapshotRecord("Day", "1", "2", "3")}});
  std::string bytes = TestSupport::readFile(path);
  // Keeps 2180 bytes: the 2048-byte DPX header, the 32-byte user identification and 100 bytes of
  // the chunk data, which therefore ends early.
  TestSupport::writeFile(path, bytes.substr(0, 2048 + 32 + 100));
  MetaDataExtractor extractor;
  const Messages messages(extractor);
  Keys keys;
  extractor.getClipMetaData(path, keys);
  EXPECT_TRUE(keys.empty());
  ASSERT_EQ(messages.at(4).size(), 1u);
  EXPECT_NE(messages.at(4)[0].find("runs past the end of the file"), std::string::npos) << messages.at(4)[0];
  EXPECT_EQ(messages.at(1).back(), "Metadata not found in DPX\n");
}
