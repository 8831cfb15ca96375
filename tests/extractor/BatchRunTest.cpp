#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/BytePattern.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/SequenceBatch.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

struct BatchRun : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-batchrun"};
  MetaDataExtractor extractor;
  Messages messages{extractor};
  std::string out = folder.file("out");

  void SetUp() override { std::filesystem::create_directories(out); }

  // A raw frame of a KORIN camera with a look named look, by Python's struct.
  void rawFrame(const std::string& path, const std::string& look = "Night") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_TEST_DATA_DIR) + "/raw_look_frame.py", path, look, "inside",
                                       "set"}),
              0);
  }

  void scan(const std::string& path) {
    const ErrorValue result = extractor.scanClip(path);
    ASSERT_FALSE(result.isError) << result.message;
    extractor.setOutputFolder(out);
  }

  // The first cell of each data row of a report.
  static std::vector<std::string> indices(const std::string& path) {
    std::vector<std::string> first;
    const auto rows = ExtractorTest::readCsvWithPython(path, ',');
    for (size_t i = 1; i < rows.size(); ++i) {
      std::string cell = rows[i].empty() ? "" : rows[i][0];
      cell.erase(0, cell.find_first_not_of(' '));
      first.push_back(cell);
    }
    return first;
  }
};

}  // namespace

// One row per readable frame of the range, read back by Python's csv; a
// missing frame costs its row and a report, not the sequence.
TEST_F(BatchRun, RawSequenceGivesOneRowPerReadableFrame) {
  for (int i = 0; i < 5; ++i) rawFrame(folder.file("in/shot_" + std::to_string(100 + i) + ".kov"));
  scan(folder.file("in"));
  std::remove(folder.file("in/shot_102.kov").c_str());
  std::vector<long> progressed;
  extractor.progress.connect([&](long const& index) { progressed.push_back(index); });
  SequenceBatch(extractor.parts()).processSequences();
  EXPECT_EQ(indices(out + "/shot_.csv"), (std::vector<std::string>{"0", "1", "3", "4"}));
  // The frames read; the report writer then counts its rows on.
  ASSERT_GE(progressed.size(), 5u);
  EXPECT_EQ(std::vector<long>(progressed.begin(), progressed.begin() + 5), (std::vector<long>{0, 1, 2, 3, 4}));
  const auto errors = messages.at(4);
  ASSERT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& text) { return text.find("Cannot open file ") != std::string::npos; }),
            1);
  const auto started = messages.at(1);
  EXPECT_NE(std::find(started.begin(), started.end(), "Extracting: " + out + "/shot_.csv (5 frames)\n"),
            started.end());
}

TEST_F(BatchRun, RangeSelectsTheFramesRead) {
  for (int i = 0; i < 6; ++i) rawFrame(folder.file("in/take." + std::to_string(i) + ".kov"));
  scan(folder.file("in"));
  extractor.setRangeStart(2);
  extractor.setRangeEnd(3);
  SequenceBatch(extractor.parts()).processSequences();
  EXPECT_EQ(indices(out + "/take.csv"), (std::vector<std::string>{"2", "3"}));
}

// A lone frame's name loses the "0-0" its sequence name carries after the
// base name, and only that one: a folder holding "0-0" stays as it is.
TEST_F(BatchRun, SingleFrameInAFolderNamedWithARange) {
  rawFrame(folder.file("2020-0-0 day/shot.kov"));
  scan(folder.file("2020-0-0 day"));
  SequenceBatch(extractor.parts()).processSequences();
  EXPECT_TRUE(messages.at(4).empty()) << messages.at(4).front();
  EXPECT_EQ(indices(out + "/shot.csv"), (std::vector<std::string>{"0"}));
}

// Look exports follow the setting: a sidecar sequence turns them off for
// itself only, so the raw sequence after it still gets its look files.
TEST_F(BatchRun, SidecarSequenceLeavesLookOutputOnForTheNext) {
  for (int i = 0; i < 2; ++i) {
    rawFrame(folder.file("in/side_" + std::to_string(i) + ".kovmd"), "Side");
    rawFrame(folder.file("in/main_" + std::to_string(i) + ".kov"), "Main");
  }
  scan(folder.file("in"));
  extractor.setLookOutput(true);
  SequenceBatch(extractor.parts()).processSequences();
  EXPECT_TRUE(std::filesystem::exists(out + "/main__Main.asc.cdl"));
  EXPECT_FALSE(std::filesystem::exists(out + "/side__Side.asc.cdl"));
  EXPECT_TRUE(std::filesystem::exists(out + "/side_.csv"));
}

// The driver runs the sequences of a folder scan, and the pattern-scanned MXF
// clip of a file scan (three frame markers each with its 256-byte metadata
// block, which the camera-clip reader refuses: a row per frame), each between one start and one finish
// signal, with the lens-section borders set.
TEST_F(BatchRun, DriverRunsTheScannedListsBetweenItsSignals) {
  for (int i = 0; i < 3; ++i) rawFrame(folder.file("in/shot_" + std::to_string(100 + i) + ".kov"));
  const std::string mxf = folder.file("other.mxf");
  std::string bytes(64, 'z');
  for (int i = 0; i < 3; ++i)
    bytes += std::string(MxfPatterns::frameSetKey) + "gggg" + std::string(MxfPatterns::frameItemPrefix) + std::string(256, char(i + 1)) +
             std::string(64, 'z');
  TestSupport::writeFile(mxf, bytes);
  std::vector<std::string> events;
  extractor.processingStarted.connect([&] { events.push_back("started"); });
  extractor.processingFinished.connect([&] { events.push_back("finished"); });
  extractor.framesRead.connect([&] {
    if (events.back() == "started") events.push_back("frames");
  });
  scan(folder.file("in"));
  extractor.processClips();
  EXPECT_EQ(indices(out + "/shot_.csv"), (std::vector<std::string>{"0", "1", "2"}));
  scan(mxf);
  ASSERT_EQ(extractor.getMxfClips(), std::vector<std::string>{mxf});
  extractor.processClips();
  EXPECT_EQ(events, (std::vector<std::string>{"started", "frames", "finished", "started", "frames", "finished"}));
  const auto mxfRows = ExtractorTest::readCsvWithPython(out + "/other.mxf.csv", ',');
  ASSERT_EQ(mxfRows.size(), 4u);
  EXPECT_EQ(mxfRows[0].at(0), "Index");
  EXPECT_EQ(indices(out + "/other.mxf.csv"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(extractor.getLensSectionBorders(),
            (std::pair<std::string, std::string>{"Lens Focus Distance", "Lens Linear Iris"}));
  for (const std::string& error : messages.at(4)) EXPECT_EQ(error.find("Failed to process mxf"), std::string::npos);
}
