// The batch run over QuickTime clips: a report per clip read back by
// Python's csv and compared with what MediaInfo and ffprobe read of the
// same clip, the camera's look file, the KLF2 exports of the look keys and
// the frame-line XML, and clips that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/QuicktimeClipBatch.h"
#include "metadata/MetaDataEntry.h"
#include "metadata/MetaDataGroup.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

using ExtractorTest::Rows;

// A 44-byte ASC CDL atom: version 1, revision 0, then saturation, slope,
// offset and power (red to blue) as big-endian floats, in hexadecimal.
std::string ascCdlAtom(const std::vector<double>& values) {
  return ExtractorTest::probe({TestSupport::pythonInterpreter(), "-c",
                "import struct, sys\n"
                "print(struct.pack('>HH10f', 1, 0, *[float(v) for v in sys.argv[1:]]).hex())",
                std::to_string(values[0]), std::to_string(values[1]), std::to_string(values[2]),
                std::to_string(values[3]), std::to_string(values[4]), std::to_string(values[5]),
                std::to_string(values[6]), std::to_string(values[7]), std::to_string(values[8]),
                std::to_string(values[9])});
}

struct QuicktimeBatch : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-qtbatch"};
  MetaDataExtractor extractor;
  Messages messages{extractor};
  std::string out = folder.file("out");

  void SetUp() override { std::filesystem::create_directories(out); }

  // A camera movie of the QuickTime tests' generator, frames of 64 bytes,
  // dynamic metadata of the current layout, and the extra static keys.
  std::string movie(const std::string& name, int frames, const std::vector<std::string>& keys,
                    const std::vector<std::string>& options = {}) {
    const std::string path = folder.file("in/" + name);
    std::filesystem::create_directories(folder.file("in"));
    std::vector<std::string> arguments{"--frames", std::to_string(frames), "--admd-layout", "3",
                                       "--key", "com.kova.camera.ProjectFps=1:25000",
                                       "--key", "com.kova.camera.DynamicMetadataVersion=1:3"};
    for (const std::string& key : keys) arguments.insert(arguments.end(), {"--key", key});
    arguments.insert(arguments.end(), options.begin(), options.end());
    return ExtractorTest::writeCameraMovie(path, arguments);
  }

  void scan(const std::string& path) {
    const ErrorValue result = extractor.scanClip(path);
    ASSERT_FALSE(result.isError) << result.message;
    extractor.setOutputFolder(out);
  }
};

}  // namespace


// One row per frame of the range, numbered from the range start, read back by
// Python's csv; the reel name (with a separator and quotes) and the camera
// model as exiftool reads the keys; the generated timecode, as
// ffprobe reads the timecode track, is the frame's "Master TC" in both the
// time-code and the camera-device group.
TEST_F(QuicktimeBatch, ReportRowsAgreeWithIndependentReaders) {
  const std::string clip = movie("A001.mov", 6,
                                 {"com.kova.camera.ReelName=1:A0;1 \"n\""},
                                 {"--timecodes", "900000,1,2"});
  scan(clip);
  extractor.setCsvSeparator(";");
  extractor.setRangeStart(2);
  extractor.setRangeEnd(4);
  extractor.processClips();
  const Rows rows = ExtractorTest::readCsvWithPython(out + "/A001.mov.csv", ';');
  ASSERT_EQ(rows.size(), 4u);
  const std::string reel = ExtractorTest::probe({"exiftool", "-s3", "-Keys:KovaCameraReelName", clip});
  const std::string model = ExtractorTest::probe({"exiftool", "-s3", "-Keys:KovaCameraCameraModel", clip});
  const std::string start = ExtractorTest::probe({"ffprobe", "-v", "error", "-show_entries", "stream_tags=timecode", "-of",
                                   "default=nw=1:nk=1", clip});
  ASSERT_EQ(start.substr(0, 9), "10:00:00:");
  EXPECT_EQ(reel, "A0;1 \"n\"");
  for (size_t row = 1; row < rows.size(); ++row) {
    const int frame = static_cast<int>(row) + 1;
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Index"), "       " + std::to_string(frame));
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Reel"), reel);
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Camera Model"), model);
    const std::string timecode = "10:00:00:0" + std::to_string(std::stoi(start.substr(9)) + frame);
    const auto& header = rows[0];
    std::vector<std::string> masters;
    for (size_t c = 0; c < header.size(); ++c)
      if (header[c] == "Master TC") masters.push_back(rows[row][c]);
    EXPECT_EQ(masters, (std::vector<std::string>{timecode, timecode})) << row;
  }
  EXPECT_TRUE(std::find(rows[0].begin(), rows[0].end(), "Generated TC") == rows[0].end());
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
}

// The fix-up of a frame's groups before its row is written.
TEST(QuicktimeFrameFixUp, TimecodeAndColourSpace) {
  const auto entry = [](const std::string& name, const std::string& value) {
    return MetaDataEntry(name, value, "", "", {{"QTKEY", "k"}});
  };
  struct Case {
    const char* name;
    bool device;
    bool timecode;
    bool generated;
    bool content;
    std::vector<std::string> masters;  // device "Master TC", then the time-code group's rows
    std::string colorSpace;
  };
  const Case cases[] = {
      {"both groups", true, true, true, true, {"01:00:00:00", "Master TC=01:00:00:00"}, "REC-709"},
      {"no generated timecode", true, true, false, false, {"", "Other=x"}, "before"},
      {"no time-code group", true, false, false, true, {"09:09:09:09"}, "REC-709"},
  };
  for (const Case& c : cases) {
    MetaDataExtractor extractor;
    extractor.setColorSpaceName("before");
    std::vector<MetaDataGroup> groups;
    if (c.device) {
      MetaDataGroup device("Camera Device Information");
      device.entries = {entry("Camera Model", "KORIN"), entry("Master TC", "09:09:09:09")};
      groups.push_back(device);
    }
    if (c.content) {
      MetaDataGroup content("Image Content Information");
      content.entries = {entry("Look Target Color Space", "REC-709")};
      groups.push_back(content);
    }
    if (c.timecode) {
      MetaDataGroup timecode("Time Code");
      timecode.entries = {c.generated ? entry("Generated TC", "01:00:00:00") : entry("Other", "x")};
      groups.push_back(timecode);
    }
    QuicktimeClipBatch(extractor.parts()).fixUpQuicktimeFrame(groups);
    std::vector<std::string> seen{groups[0].getEntry("Master TC").value};
    if (c.timecode) seen.push_back(groups.back().entries[0].name + "=" + groups.back().entries[0].value);
    EXPECT_EQ(seen, c.masters) << c.name;
    // Attributes stay with the entry whose value or name changed.
    EXPECT_EQ(groups[0].getEntry("Master TC").attributes.at("QTKEY"), "k") << c.name;
    EXPECT_EQ(extractor.getColorSpaceName(), c.colorSpace) << c.name;
  }
  // A content group without the entry empties the colour-space name.
  MetaDataExtractor extractor;
  extractor.setColorSpaceName("before");
  std::vector<MetaDataGroup> groups{MetaDataGroup("Image Content Information")};
  QuicktimeClipBatch(extractor.parts()).fixUpQuicktimeFrame(groups);
  EXPECT_EQ(extractor.getColorSpaceName(), "");
}

namespace {

const char* kLookXml =
    "<kovcam version=\"1.0\" camera=\"vesta\"><Saturation>1.5</Saturation>"
    "<SOPNode><Slope>1.1 1.2 1.3</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power></SOPNode></kovcam>";

// The text of a child element of an XML file, as Python's ElementTree reads
// it (tags matched without namespaces).
std::string xmlText(const std::string& path, const std::string& tag) {
  return ExtractorTest::probe({TestSupport::pythonInterpreter(), "-c",
                "import sys, xml.etree.ElementTree as E\n"
                "for e in E.parse(sys.argv[1]).iter():\n"
                "    if e.tag.split('}')[-1] == sys.argv[2]:\n"
                "        print(' '.join(e.text.split())); break\n",
                path, tag});
}

}  // namespace

// The camera's look file re-serialised under a name made safe, its look keys
// exported as look file, ASC CDL (the atom's values) and 3D LUT under the
// look name made safe, and the frame-line XML byte for byte.
TEST_F(QuicktimeBatch, LookOutputsOfAClip) {
  const std::string frameline = "<FrameLines>\n <Line a=\"1\"/>\n</FrameLines>";
  const std::string cdl = ascCdlAtom({0.75, 1.25, 1.0, 0.875, 0.015625, 0.0, -0.03125, 1.0625, 1.0, 0.9375});
  const std::string clip = movie("A001.mov", 2,
                                 {"com.kova.camera.LookFileXml=1:" + std::string(kLookXml),
                                  "com.kova.camera.LookFileActive=1:../../Escape", "com.kova.camera.look.name=1:Day/Look",
                                  "com.apple.proapps.color.asc-cdl=0:" + cdl, "com.kova.camera.FramelineXml=1:" + frameline});
  scan(clip);
  extractor.setLookOutput(true);
  extractor.processClips();
  EXPECT_EQ(ExtractorTest::sortedFileNames(out), (std::vector<std::string>{"A001.mov.csv", "A001.mov_Day_Look.asc.cdl", "A001.mov_Day_Look.kvl",
                                                     "A001.mov_Day_Look_iridas_cube-33-REC-709-false.cube", "A001.mov_Frameline.xml",
                                                     "A001_.._.._Escape.xml"}));
  EXPECT_EQ(ExtractorTest::sortedFileNames(folder.path()), (std::vector<std::string>{"in", "out"}));
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", out + "/A001_.._.._Escape.xml"}), 0);
  EXPECT_EQ(xmlText(out + "/A001_.._.._Escape.xml", "Slope"), "1.100000 1.200000 1.300000");
  EXPECT_EQ(xmlText(out + "/A001.mov_Day_Look.asc.cdl", "Slope"), "1.25 1 0.875");
  EXPECT_EQ(xmlText(out + "/A001.mov_Day_Look.asc.cdl", "Saturation"), "0.75");
  EXPECT_EQ(TestSupport::readFile(out + "/A001.mov_Frameline.xml"), frameline + "\n");
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
  const auto finished = messages.at(2);
  EXPECT_NE(std::find(finished.begin(), finished.end(), "Finished (xml): " + out + "/A001_.._.._Escape.xml\n"),
            finished.end());
}

// Which KLF2 exports a clip gets: none without a look-name key or for an
// older camera, "_MISSING_LOOKFILE_NAME_" for an empty name; the look XML
// and the frame-line XML are written in every case.
TEST_F(QuicktimeBatch, LookExportsByKeysAndCamera) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> exports;
  };
  const Case cases[] = {
      {"no look name", {}, {}},
      {"empty look name",
       {"com.kova.camera.look.name=1:"},
       {"B.mov__MISSING_LOOKFILE_NAME_.asc.cdl", "B.mov__MISSING_LOOKFILE_NAME_.kvl",
        "B.mov__MISSING_LOOKFILE_NAME__iridas_cube-33-REC-709-false.cube"}},
      {"older camera", {"com.kova.camera.look.name=1:Day", "com.kova.camera.CameraModel=1:KOVA ALPHA"}, {}},
  };
  for (const Case& c : cases) {
    TestSupport::TemporaryFolder run("lumora-qtlooks");
    std::vector<std::string> keys{"com.kova.camera.LookFileXml=1:" + std::string(kLookXml),
                                  "com.kova.camera.LookFileActive=1:Active", "com.kova.camera.FramelineXml=1:<F/>"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    MetaDataExtractor fresh;
    ASSERT_FALSE(fresh.scanClip(movie("B.mov", 1, keys)).isError);
    fresh.setOutputFolder(run.path());
    fresh.setLookOutput(true);
    fresh.processClips();
    std::vector<std::string> expected{"B.mov.csv", "B.mov_Frameline.xml", "B_Active.xml"};
    expected.insert(expected.end(), c.exports.begin(), c.exports.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ExtractorTest::sortedFileNames(run.path()), expected) << c.name;
  }
}

// Outputs that cannot be written are reported at level 4 and never as
// finished; a clip that is no movie is reported and the next one follows.
TEST_F(QuicktimeBatch, FailuresAreReportedAndTheNextClipFollows) {
  const std::string broken = movie("A.mov", 2, {});
  const std::string good = movie("B.mov", 2,
                                 {"com.kova.camera.LookFileXml=1:" + std::string(kLookXml),
                                  "com.kova.camera.LookFileActive=1:Active", "com.kova.camera.FramelineXml=1:<F/>"});
  scan(folder.file("in"));
  ASSERT_EQ(extractor.getQuicktimeClips().size(), 2u);
  TestSupport::writeFile(broken, "not a movie");
  extractor.setOutputFolder(folder.file("missing"));
  extractor.setLookOutput(true);
  extractor.processClips();
  std::vector<std::string> errors = messages.at(4);
  const auto failed = std::find_if(errors.begin(), errors.end(), [](const std::string& text) {
    return text.rfind("ERROR. Failed to process quicktime:", 0) == 0;
  });
  ASSERT_NE(failed, errors.end());
  errors.erase(failed);
  errors.erase(std::remove(errors.begin(), errors.end(), "Failed to retrieve moov atom.\n"), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{"Could not write csv report: " + folder.file("missing") + "/B.mov.csv\n",
                                              "Error while writing (xml): " + folder.file("missing") + "/B_Active.xml\n",
                                              "Error while writing (Frameline XML): " + folder.file("missing") +
                                                  "/B.mov_Frameline.xml\n"}));
  for (const auto& [level, text] : messages.all()) EXPECT_EQ(text.find("Finished"), std::string::npos) << text;
}

namespace {

// A look atom as a fresh colour core writes it, in hexadecimal.
std::string coreAtom(const char* key) {
  CameraImageCore::NoCamImageCore core(1, 3);
  unsigned size = 0;
  EXPECT_EQ(core.getMetaDataAtomSize(key, size), 0) << key;
  std::string bytes(size, '\0');
  EXPECT_EQ(core.getMetaDataAtom(key, bytes.data()), 0) << key;
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

}  // namespace

// The look keys handed to the core: video parameters (any of the three
// keys, the second form under the target-colour-space key) win over a 3D
// LUT, which alone becomes the core's user 3D LUT.
TEST_F(QuicktimeBatch, VideoParametersWinOverTheLut) {
  const std::string lut = coreAtom("com.kova.camera.look.lut3d");
  const std::string video = coreAtom("com.kova.camera.look.video_param");
  const std::string videoV2 = coreAtom("com.kova.camera.look.video_param_with_target_colorspace");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    bool userLut;
  };
  const Case cases[] = {
      {"lut alone", {{"com.kova.camera.look.lut3d", lut}}, true},
      {"master lut alone", {{"com.kova.camera.look.lut3d.master", lut}}, true},
      {"video parameters", {{"com.kova.camera.look.lut3d", lut}, {"com.kova.camera.look.video_param", video}}, false},
      {"second video parameters", {{"com.kova.camera.look.lut3d", lut}, {"com.kova.camera.look.video_param_v2", videoV2}},
       false},
  };
  for (const Case& c : cases) {
    TestSupport::TemporaryFolder run("lumora-qtkeys");
    std::string json = "[[\"com.kova.camera.look.name\", 1, \"Day\"]";
    for (const auto& [key, hex] : c.keys) json += ", [\"" + key + "\", 0, \"" + hex + "\"]";
    TestSupport::writeFile(run.file("keys.json"), json + "]");
    MetaDataExtractor fresh;
    const Messages reports(fresh);
    ASSERT_FALSE(fresh.scanClip(movie("K.mov", 1, {}, {"--keys-json", run.file("keys.json")})).isError);
    fresh.setOutputFolder(run.path());
    fresh.setLookOutput(true);
    fresh.processClips();
    const auto infos = reports.at(1);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "KLF2 - CIC has User 3D LUT\n"), c.userLut ? 1 : 0) << c.name;
    for (const std::string& error : reports.at(4))
      EXPECT_EQ(error.find("Could not instrument"), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(std::filesystem::exists(run.file("K.mov_Day.kvl"))) << c.name;
  }
}

// Two clips of one run each hand the core their own design data (the
// value less its last 64 bytes), which ends the look file exported.
TEST_F(QuicktimeBatch, EachClipHandsItsOwnDesignData) {
  const std::string lut = coreAtom("com.kova.camera.look.lut3d");
  const std::string designs[] = {std::string(80, 'a') + std::string(64, 'k'), std::string(96, 'b') + std::string(64, 'k')};
  for (int i = 0; i < 2; ++i) {
    std::string hex;
    for (unsigned char c : designs[i]) hex += {"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    const std::string json = folder.file("keys" + std::to_string(i) + ".json");
    TestSupport::writeFile(json, "[[\"com.kova.camera.look.name\", 1, \"Day\"], [\"com.kova.camera.look.lut3d\", 0, \"" +
                                     lut + "\"], [\"com.kova.camera.look.lut_design_data\", 0, \"" + hex + "\"]]");
    movie("D" + std::to_string(i) + ".mov", 1, {}, {"--keys-json", json});
  }
  scan(folder.file("in"));
  extractor.setLookOutput(true);
  extractor.processClips();
  for (int i = 0; i < 2; ++i) {
    const std::string look = TestSupport::readFile(out + "/D" + std::to_string(i) + ".mov_Day.kvl");
    const std::string expected = designs[i].substr(0, designs[i].size() - 64);
    ASSERT_GE(look.size(), expected.size());
    EXPECT_EQ(look.substr(look.size() - expected.size()), expected) << i;
    EXPECT_EQ(look.find(std::string(20, i == 0 ? 'b' : 'a')), std::string::npos) << i;
  }
}
