// The batch run over camera MXF clips: one report row per frame of the
// range, XMP sidecars read back by exiftool, the look exports of the
// recorded look, WAV files read by Python's wave module, and clips that
// fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/BytePattern.h"
#include "extractor/MetaDataExtractor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

using ExtractorTest::Rows;

// Saturation, then slope, offset and power red to blue, as the header keeps
// them from byte 252.
const double kHeaderCdl[10] = {0.75, 1.25, 0.875, 1.125, 0.015625, -0.03125, 0.0, 1.0625, 0.9375, 1.0};

// Writes the look name, the recorded colour space (REC-709) and the CDL
// values, the 24 fps project rate and timecode base into the clip's static camera header, found by the generator's
// byte pattern; every other field is left unset.
void setHeaderLook(const std::string& path, const std::string& lookName) {
  const std::string script =
      "import os, struct, sys\n"
      "data = bytearray(open(sys.argv[1], 'rb').read())\n"
      "at = data.find(bytes((i * 7) & 0xff for i in range(420)))\n"
      "assert at >= 0\n"
      "data[at:at + 4096] = b'\\xff' * 4096\n"
      "data[at:at + 4] = b'KOVA'\n"
      "data[at + 188:at + 192] = struct.pack('<I', 0)\n"
      "data[at + 200:at + 204] = struct.pack('<I', 0)\n"
      "data[at + 236:at + 240] = struct.pack('<I', 0)\n"
      "data[at + 416:at + 424] = struct.pack('<II', 24000, 24000)\n"
      "data[at + 428:at + 440] = struct.pack('<III', 7, 24000, 0)\n"
      "data[at + 760:at + 780] = b'KOVA KORIN'.ljust(20, b'\\0')\n"
      "data[at + 204:at + 236] = os.fsencode(sys.argv[2]).ljust(32, b'\\0')[:32]\n"
      "data[at + 252:at + 292] = struct.pack('<10f', *[float(v) for v in sys.argv[3:]])\n"
      "open(sys.argv[1], 'wb').write(data)\n";
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(), "-c", script, path, lookName};
  for (double v : kHeaderCdl) arguments.push_back(std::to_string(v));
  ASSERT_EQ(TestSupport::runProgram(arguments), 0);
}

struct CameraMxfBatch : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-mxfbatch"};
  MetaDataExtractor extractor;
  Messages messages{extractor};
  std::string out = folder.file("out");

  void SetUp() override { std::filesystem::create_directories(out); }

  std::string clip(const std::string& name, const std::string& json) {
    const std::string path = folder.file("in/" + name);
    ExtractorTest::writeCameraMxf(path, json);
    return path;
  }

  void scan(const std::string& path) {
    const ErrorValue result = extractor.scanClip(path);
    ASSERT_FALSE(result.isError) << result.message;
    extractor.setOutputFolder(out);
  }
};

}  // namespace

// Frames 5 to 9 of a 100-frame clip: rows numbered 5 to 9 with the
// timecodes from ffprobe's start on, and one sidecar per frame, which
// exiftool reads with the row's master timecode and camera model.
TEST_F(CameraMxfBatch, RangeGivesItsRowsAndSidecars) {
  const std::string path = clip("A001.mxf", R"({"frames": 100, "channels": 0})");
  setHeaderLook(path, "Day");
  scan(path);
  extractor.setRangeStart(5);
  extractor.setRangeEnd(9);
  extractor.setXmpOutput(true);
  std::vector<long> progressed;
  bool framesRead = false;
  extractor.progress.connect([&](long const& i) {
    if (!framesRead) progressed.push_back(i);
  });
  extractor.framesRead.connect([&] { framesRead = true; });
  extractor.processClips();
  EXPECT_EQ(progressed, (std::vector<long>{5, 6, 7, 8, 9}));
  const Rows rows = ExtractorTest::readCsvWithPython(out + "/A001.mxf.csv", ',');
  ASSERT_EQ(rows.size(), 6u);
  std::vector<std::string> expectedFiles{"A001.mxf.csv"};
  for (size_t row = 1; row < rows.size(); ++row) {
    const std::string frame = std::to_string(row + 4);
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Index"), "       " + frame);
    const std::string sidecar = "A001.mxf_0" + frame + ".xmp";
    expectedFiles.push_back(sidecar);
    std::string listing;
    ASSERT_EQ(TestSupport::runProgram({"exiftool", "-X", "-n", out + "/" + sidecar}, &listing), 0)
        << ::testing::PrintToString(ExtractorTest::sortedFileNames(out)) << ::testing::PrintToString(messages.at(4));
    EXPECT_NE(listing.find(ExtractorTest::csvColumn(rows, row, "Master TC")), std::string::npos) << sidecar;
    EXPECT_NE(
        listing.find("<XMP-tiff:Model>" + ExtractorTest::csvColumn(rows, row, "Camera Model") + "</XMP-tiff:Model>"),
        std::string::npos)
        << listing;
  }
  // The clip starts at ffprobe's timecode; row 1 is frame 5.
  const std::string start = ExtractorTest::probe(
      {"ffprobe", "-v", "quiet", "-show_entries", "format_tags=timecode", "-of", "default=nw=1:nk=1", path});
  ASSERT_EQ(start, "01:00:00:00");
  EXPECT_EQ(ExtractorTest::csvColumn(rows, 1, "Master TC"), "01:00:00:05");
  EXPECT_EQ(ExtractorTest::csvColumn(rows, 1, "Camera Model"), "KOVA KORIN");
  EXPECT_EQ(ExtractorTest::sortedFileNames(out), expectedFiles);
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
}

// Both essence kinds are announced by their kind and processed alike.
TEST_F(CameraMxfBatch, EssenceKindIsAnnounced) {
  for (const std::string essence : {"prores", "kovaraw"}) {
    MetaDataExtractor fresh;
    const Messages reports(fresh);
    const std::string path = clip(essence + ".mxf", R"({"frames": 3, "channels": 0, "essence": ")" + essence + "\"}");
    ASSERT_FALSE(fresh.scanClip(path).isError);
    fresh.setOutputFolder(out);
    fresh.processClips();
    const auto infos = reports.at(1);
    const std::string announced = (essence == "prores" ? "Processing ProRes Mxf: " : "Processing KOVARAW Mxf: ") + path;
    EXPECT_NE(std::find(infos.begin(), infos.end(), announced), infos.end()) << essence;
    EXPECT_EQ(ExtractorTest::readCsvWithPython(out + "/" + essence + ".mxf.csv", ',').size(), 4u) << essence;
  }
}

// Sound without look output: the report and one mono WAV file per channel,
// which Python's wave module reads with the clip's rate and samples.
TEST_F(CameraMxfBatch, AudioWithoutLookOutput) {
  const std::string path = clip("A002.mxf", R"({"frames": 6, "channels": 2, "bits": 24, "rate": [24, 1]})");
  scan(path);
  extractor.setAudioExtraction(true);
  extractor.processClips();
  EXPECT_EQ(ExtractorTest::sortedFileNames(out),
            (std::vector<std::string>{"A002.mxf.00.wav", "A002.mxf.01.wav", "A002.mxf.csv"}));
  for (const char* wav : {"A002.mxf.00.wav", "A002.mxf.01.wav"}) {
    const std::string shape =
        ExtractorTest::probe({TestSupport::pythonInterpreter(), "-c",
                              "import sys, wave\n"
                              "w = wave.open(sys.argv[1])\n"
                              "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
                              out + "/" + wav});
    EXPECT_EQ(shape, "1 3 48000 12000") << wav;
  }
  const auto results = messages.at(2);
  EXPECT_NE(std::find(results.begin(), results.end(), "Extracting Audio ...\n"), results.end());
}

// The recorded look: the block's LUT and the header's CDL values in the
// core, exported under the header's look name made one file-name component.
TEST_F(CameraMxfBatch, RecordedLookIsExported) {
  const std::string path = clip(
      "A003.mxf",
      R"({"frames": 2, "channels": 0, "look_file": false, "video_parameters": false, "luts": [null, null, 5, null]})");
  setHeaderLook(path, "../Day Look");
  scan(path);
  extractor.setLookOutput(true);
  extractor.processClips();
  EXPECT_EQ(ExtractorTest::sortedFileNames(out),
            (std::vector<std::string>{"A003.mxf.csv", "A003.mxf____Day Look.asc.cdl", "A003.mxf____Day Look.kvl",
                                      "A003.mxf____Day Look_iridas_cube-33-REC-709-false.cube"}));
  EXPECT_EQ(ExtractorTest::sortedFileNames(folder.path()), (std::vector<std::string>{"in", "out"}));
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", out + "/A003.mxf____Day Look.asc.cdl"}), 0);
  const std::string slope =
      ExtractorTest::probe({TestSupport::pythonInterpreter(), "-c",
                            "import sys, xml.etree.ElementTree as E\n"
                            "print([e.text for e in E.parse(sys.argv[1]).iter() if e.tag.endswith('Slope')][0])",
                            out + "/A003.mxf____Day Look.asc.cdl"});
  EXPECT_EQ(slope, " 1.25 0.875 1.125 ");
  const auto results = messages.at(2);
  EXPECT_NE(std::find(results.begin(), results.end(), "KLF2 - CIC has User 3D Lut\n"), results.end());
}

// A clip without a look block is reported and keeps only its report; a
// file that is no camera clip is reported and the next clip follows;
// processSingleMxf turns look output on and also runs what a scan left.
TEST_F(CameraMxfBatch, NoLookBrokenClipAndSingleClip) {
  const std::string broken = clip("A.mxf", R"({"frames": 2, "channels": 0})");
  const std::string plain = clip("B.mxf", R"({"frames": 2, "channels": 0, "luts": [null, null, null, null]})");
  scan(folder.file("in"));
  ASSERT_EQ(extractor.getCameraMxfClips().size(), 2u);
  TestSupport::writeFile(broken, "not a clip");
  extractor.processSingleMxf(plain);
  // The scanned B.mxf and the single one: two reports.
  EXPECT_EQ(ExtractorTest::sortedFileNames(out), (std::vector<std::string>{"B.mxf copy (1).csv", "B.mxf.csv"}));
  const auto errors = messages.at(4);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "KLF2 - No Look found\n"), 2);
  EXPECT_EQ(
      std::count_if(errors.begin(), errors.end(),
                    [](const std::string& text) { return text.rfind("Failed to process KOVARAW Mxf:\n", 0) == 0; }),
      1);
  EXPECT_EQ(extractor.getFailedClips(), std::vector<std::string>{broken});
}

// A clip recorded without sound has no sound to extract: no WAV file and no
// failure.
TEST_F(CameraMxfBatch, AudioOfAClipWithoutSound) {
  scan(clip("S.mxf", R"({"frames": 2, "channels": 0})"));
  extractor.setAudioExtraction(true);
  extractor.processClips();
  EXPECT_EQ(ExtractorTest::sortedFileNames(out), std::vector<std::string>{"S.mxf.csv"});
  EXPECT_TRUE(extractor.getFailedOutputs().empty()) << extractor.getFailedOutputs().front();
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
}

// A look name the header leaves unset exports under the missing-name marker;
// bytes of a name that are no printable text become '_'.
TEST_F(CameraMxfBatch, LookExportNamesArePrintable) {
  const struct {
    std::string lookName;
    std::string part;
  } cases[] = {
      {std::string(32, '\xff'), "_MISSING_LOOKFILE_NAME_"},
      {"Day\xff\xc2\x85\xc3\xa9", "Day__\xc3\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const std::string path = clip(
        "L.mxf",
        R"({"frames": 1, "channels": 0, "look_file": false, "video_parameters": false, "luts": [null, null, 5, null]})");
    setHeaderLook(path, c.lookName);
    scan(path);
    extractor.setLookOutput(true);
    extractor.processClips();
    const std::string prefix = "L.mxf_" + c.part;
    EXPECT_EQ(ExtractorTest::sortedFileNames(out),
              (std::vector<std::string>{"L.mxf.csv", prefix + ".asc.cdl", prefix + ".kvl",
                                        prefix + "_iridas_cube-33-REC-709-false.cube"}));
  }
}

// The outputs a run names itself replace a link placed at their name rather
// than write through it; the report, whose name is claimed, takes the next
// free one. The files the links point to stay as they were.
TEST_F(CameraMxfBatch, LinksAtOutputNamesAreNeverWrittenThrough) {
  const std::string path = clip(
      "A003.mxf",
      R"({"frames": 2, "channels": 0, "look_file": false, "video_parameters": false, "luts": [null, null, 5, null]})");
  setHeaderLook(path, "Day");
  scan(path);
  extractor.setLookOutput(true);
  extractor.setXmpOutput(true);
  extractor.processClips();
  const std::vector<std::string> names = ExtractorTest::sortedFileNames(out);
  ASSERT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".xmp"); }),
            2);
  ASSERT_EQ(names.size(), 6u) << ::testing::PrintToString(names);
  const std::string victims = folder.file("victims");
  std::filesystem::create_directories(victims);
  for (const std::string& name : names) {
    std::filesystem::remove(out + "/" + name);
    TestSupport::writeFile(victims + "/" + name, "theirs");
    std::filesystem::create_symlink(victims + "/" + name, out + "/" + name);
  }
  extractor.processClips();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TestSupport::readFile(victims + "/" + name), "theirs");
    const bool report = name == "A003.mxf.csv";
    EXPECT_EQ(std::filesystem::is_symlink(out + "/" + name), report);
  }
  EXPECT_NE(TestSupport::readFile(out + "/A003.mxf copy (1).csv"), "");
}

// Frames whose camera header cannot be read get a report each and no row,
// rather than the values of another frame.
TEST_F(CameraMxfBatch, FramesWithoutHeaderGetNoRow) {
  const std::string path = clip("H.mxf", R"({"frames": 3, "channels": 0, "no_camera_header": true})");
  scan(path);
  extractor.processClips();
  const Rows rows = ExtractorTest::readCsvWithPython(out + "/H.mxf.csv", ',');
  EXPECT_LE(rows.size(), 1u);
  EXPECT_EQ(messages.at(4), (std::vector<std::string>{"Could not read the camera header of frame 0\n",
                                                      "Could not read the camera header of frame 1\n",
                                                      "Could not read the camera header of frame 2\n"}));
}

// A pattern-scanned clip numbers its rows from 0 whatever the range.
TEST_F(CameraMxfBatch, PatternScannedClipIgnoresTheRange) {
  const std::string path = folder.file("other.mxf");
  std::string bytes(64, 'z');
  for (int i = 0; i < 3; ++i)
    bytes += std::string(MxfPatterns::frameSetKey) + "gggg" + std::string(MxfPatterns::frameItemPrefix) +
             std::string(256, char(i + 1)) + std::string(64, 'z');
  TestSupport::writeFile(path, bytes);
  scan(path);
  ASSERT_EQ(extractor.getMxfClips(), std::vector<std::string>{path});
  extractor.setRangeStart(1);
  extractor.setRangeEnd(2);
  extractor.processClips();
  const Rows rows = ExtractorTest::readCsvWithPython(out + "/other.mxf.csv", ',');
  ASSERT_EQ(rows.size(), 4u);
  for (size_t row = 1; row < rows.size(); ++row)
    EXPECT_EQ(ExtractorTest::csvColumn(rows, row, "Index"), "       " + std::to_string(row - 1));
}

// What a clip gives does not depend on what its extractor did before: neither
// the lag frames of an earlier range nor an earlier look target colour space
// reach it, whether they came from an earlier run or from a sequence
// processed before it in the same run.
TEST_F(CameraMxfBatch, ClipGivesWhatAFreshExtractorGives) {
  const std::string other = clip("A.mxf", R"({"frames": 10, "channels": 0, "colour_space": "p3.d65.gamma26"})");
  setHeaderLook(other, "Day");
  const std::string path = clip(
      "pair/B.mxf",
      R"({"frames": 4, "channels": 0, "look_file": false, "video_parameters": false, "luts": [null, null, 5, null]})");
  setHeaderLook(path, "Night");
  // Six frames leave a lag frame after the range.
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(TestSupport::runProgram(
                  {TestSupport::pythonInterpreter(), std::string(LUMORA_TEST_DATA_DIR) + "/raw_look_frame.py",
                   folder.file("in/pair/shot_" + std::to_string(100 + i) + ".kov"), "Night", "inside", "set"}),
              0);
  const auto run = [](MetaDataExtractor& runner, const std::string& scanned, const std::string& output) {
    std::filesystem::create_directories(output);
    ASSERT_FALSE(runner.scanClip(scanned).isError);
    runner.setOutputFolder(output);
    runner.setRangeStart(0);
    runner.setRangeEnd(3);
    runner.setLensLag(true);
    runner.setXmpOutput(true);
    runner.setLookOutput(true);
    runner.processClips();
  };
  // B.mxf's outputs of a run, compared by name, then byte for byte without
  // printing the bytes.
  const auto expectOutputsOf = [&](const std::string& output, const std::string& expected) {
    std::vector<std::string> names;
    for (const std::string& name : ExtractorTest::sortedFileNames(output))
      if (name.rfind("B.mxf", 0) == 0) names.push_back(name);
    ASSERT_EQ(names, ExtractorTest::sortedFileNames(expected)) << output;
    for (const std::string& name : names)
      EXPECT_TRUE(TestSupport::readFile(output + "/" + name) == TestSupport::readFile(expected + "/" + name))
          << output << ": " << name;
  };
  MetaDataExtractor fresh;
  run(fresh, path, folder.file("fresh"));
  EXPECT_EQ(ExtractorTest::sortedFileNames(folder.file("fresh")),
            (std::vector<std::string>{"B.mxf.csv", "B.mxf_0.xmp", "B.mxf_1.xmp", "B.mxf_2.xmp", "B.mxf_3.xmp",
                                      "B.mxf_Night.asc.cdl", "B.mxf_Night.kvl",
                                      "B.mxf_Night_iridas_cube-33-REC-709-false.cube"}));

  run(extractor, other, folder.file("first"));
  run(extractor, path, folder.file("second run"));
  expectOutputsOf(folder.file("second run"), folder.file("fresh"));
  MetaDataExtractor beside;
  run(beside, folder.file("in/pair"), folder.file("beside a sequence"));
  expectOutputsOf(folder.file("beside a sequence"), folder.file("fresh"));
  EXPECT_TRUE(std::filesystem::exists(folder.file("beside a sequence/shot_.csv")));
}
