// The CSV report: header, optional QuickTime key row and the data rows, the
// lag overplus left out, unique names, failures to write, the single-clip
// signal and the aligned table on standard output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <tuple>
#include <utility>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "extractor/CsvFileWriter.h"
#include "extractor/CsvReport.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

void writeReport(MetaDataExtractor& extractor, const std::string& path, const std::vector<std::string>& columns,
                 const std::vector<std::string>& keys, const std::string& data) {
  std::istringstream rows(data);
  CsvReport(extractor.parts()).writeCsvReport(path, columns, keys, rows);
}

// Report rows that, when the report first reads them, let another run write
// its own report: the moment between one run choosing a name and its file
// being complete.
class RowsWithARunMeanwhile : public std::streambuf {
 public:
  RowsWithARunMeanwhile(std::string rows, std::function<void()> meanwhile)
      : rows(std::move(rows)), meanwhile(std::move(meanwhile)) {}

 protected:
  int_type underflow() override {
    if (meanwhile) std::exchange(meanwhile, nullptr)();
    if (gptr() == egptr() && !served) {
      setg(rows.data(), rows.data(), rows.data() + rows.size());
      served = true;
    }
    return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

 private:
  std::string rows;
  std::function<void()> meanwhile;
  bool served = false;
};

// Standard output while the capture lives.
class StdoutCapture {
 public:
  StdoutCapture() : saved(std::cout.rdbuf(captured.rdbuf())) {}
  ~StdoutCapture() { std::cout.rdbuf(saved); }
  std::string text() const { return captured.str(); }

 private:
  std::ostringstream captured;
  std::streambuf* saved;
};

}  // namespace

TEST(CsvReport, HeaderKeyRowAndDataRows) {
  const struct {
    std::string separator;
    bool frameline;
    std::vector<std::string> keys;
    std::string expected;
    bool keyMessage;
  } cases[] = {
      {";", false, {"k1", "k2", "k3"}, "Index;A;B\n0;1;2\n1;3;4\n", false},
      {";,", false, {}, "Index;A;B\n0;1;2\n1;3;4\n", false},
      {";", true, {"k1"}, "Index;A;B\n0;1;2\n1;3;4\n", false},  // one key is no key row
      {";", true, {"None", "k2", "k;3"}, "Index;A;B\nNone;k2;\"k;3\"\n0;1;2\n1;3;4\n", true},
  };
  for (const auto& c : cases) {
    TestSupport::TemporaryFolder folder("lumora-csv");
    MetaDataExtractor extractor;
    ExtractorTest::Messages messages(extractor);
    extractor.setCsvSeparator(c.separator);
    extractor.setFramelineOutput(c.frameline);
    std::vector<long> progress;
    extractor.progress.connect([&](long const& row) { progress.push_back(row); });
    int framesRead = 0;
    extractor.framesRead.connect([&] { ++framesRead; });
    // The empty line still counts as a row for the progress, not in the file.
    writeReport(extractor, folder.file("r.csv"), {"Index", "A", "B"}, c.keys, "0;1;2\n\n1;3;4\n");
    EXPECT_EQ(TestSupport::readFile(folder.file("r.csv")), c.expected) << c.separator << c.keys.size();
    EXPECT_EQ(progress, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(framesRead, 1);
    const auto info = messages.at(1);
    EXPECT_EQ(std::count(info.begin(), info.end(), "Displaying QuickTime keys ...\n"), c.keyMessage ? 1 : 0);
    EXPECT_EQ(messages.at(2), (std::vector<std::string>{"Finished output (csv): " + folder.file("r.csv") + "\n"}));
  }
}

// The data is read in pieces of a megabyte: records that straddle a piece's
// end, quoted line ends and an unterminated last record come out whole, and
// the progress still counts every line end.
TEST(CsvReport, RecordsAcrossReadPiecesStayWhole) {
  TestSupport::TemporaryFolder folder("lumora-csv");
  std::string data;
  std::string expected = "Index\n";
  long lineEnds = 0;
  for (int row = 0; data.size() < 2500000; ++row) {
    std::string record = std::to_string(row) + ",";
    record += row % 7 == 0 ? "\"two\nlines\"," : "plain,";
    record += std::string(static_cast<size_t>(997 + row % 13), static_cast<char>('a' + row % 26));
    data += record + "\n";
    expected += record + "\n";
    ++lineEnds;
    if (row % 100 == 0) {
      data += "\n";
      ++lineEnds;
    }
  }
  data += "last,unterminated";
  expected += "last,unterminated\n";
  MetaDataExtractor extractor;
  long progress = 0;
  extractor.progress.connect([&](long const& row) { progress = row + 1; });
  writeReport(extractor, folder.file("r.csv"), {"Index"}, {}, data);
  EXPECT_TRUE(TestSupport::readFile(folder.file("r.csv")) == expected);
  EXPECT_EQ(progress, lineEnds);
}

TEST(CsvReport, PythonReadsQuotedTextsWithEverySeparator) {
  const std::vector<std::string> columns = {"Index", "Operator", "Location", "Iris"};
  const std::vector<std::string> values = {"Ann \"Cam A\" Lee", "Hall 3, stage;\tleft\nside", "2.8"};
  for (char separator : {',', ';', '\t'}) {
    TestSupport::TemporaryFolder folder("lumora-csv");
    MetaDataExtractor extractor;
    extractor.setCsvSeparator(std::string(1, separator));
    std::ostringstream data;
    std::vector<std::string> names, keys;
    MetaDataGroup clip("Clip");
    for (size_t i = 0; i < values.size(); ++i)
      clip.entries.emplace_back(columns[i + 1], values[i], "", "", MetaDataEntry::Attributes{});
    for (uint32_t frame = 0; frame < 3; ++frame)
      CsvReport(extractor.parts()).writeFrameValueRow(frame, {clip}, data, names, keys);
    std::vector<std::string> header = {"Index"};
    header.insert(header.end(), names.begin(), names.end());
    std::vector<long> progress;
    extractor.progress.connect([&](long const& row) { progress.push_back(row); });
    writeReport(extractor, folder.file("r.csv"), header, keys, data.str());
    EXPECT_EQ(progress, (std::vector<long>{0, 1, 2}));
    const auto rows = ExtractorTest::readCsvWithPython(folder.file("r.csv"), separator);
    ASSERT_EQ(rows.size(), 4u) << int(separator);
    EXPECT_EQ(rows[0], columns);
    for (int frame = 0; frame < 3; ++frame) {
      std::vector<std::string> expected = {"       " + std::to_string(frame)};
      expected.insert(expected.end(), values.begin(), values.end());
      EXPECT_EQ(rows[frame + 1], expected);
    }
  }
}

TEST(CsvReport, LagOverplusRowsAreLeftOut) {
  // Range 0-4 of eight frames reads two frames more for the lens lag.
  const struct {
    int frameCount;
    std::string expected;
    long written;
  } cases[] = {
      {8, "Index\n0\n1\n2\n", 3}, {5, "Index\n0\n1\n2\n3\n4\n", 5},  // no frames beyond the range
  };
  for (const auto& c : cases) {
    TestSupport::TemporaryFolder folder("lumora-csv");
    TestSupport::TemporaryFolder clip("lumora-csv-clip");
    ExtractorTest::writeDpx(clip.file("A001.000000.dpx"), 4, 2);
    MetaDataExtractor extractor;
    extractor.scanClip(clip.path());
    ASSERT_TRUE(extractor.isSingleClip());
    ExtractorTest::Messages messages(extractor);
    extractor.setLensLag(true);
    extractor.setRangeEnd(4);
    uint32_t first = 0;
    int32_t end = 0;
    extractor.prepareRange(first, end, c.frameCount);
    std::vector<std::tuple<std::string, long, long, char>> written;
    extractor.reportWritten.connect([&](std::string const& path, long const& rows, long const& columns, char sep) {
      written.emplace_back(path, rows, columns, sep);
    });
    writeReport(extractor, folder.file("r.csv"), {"Index"}, {}, "0\n1\n2\n3\n4\n");
    EXPECT_EQ(TestSupport::readFile(folder.file("r.csv")), c.expected);
    const auto info = messages.at(1);
    EXPECT_NE(std::find(info.begin(), info.end(), "No LDS section given.\n"), info.end());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::make_tuple(folder.file("r.csv"), c.written, 1L, ','));
  }
}

// A report never replaces an entry of its name, a link included (even a
// dangling one, which is never followed): it takes the first free copy name,
// and the finished message and the single-clip signal name that.
TEST(CsvReport, ReportsTakeTheFirstFreeCopyName) {
  TestSupport::TemporaryFolder clip("lumora-csv-clip");
  ExtractorTest::writeDpx(clip.file("A001.000000.dpx"), 4, 2);
  for (bool lensLag : {false, true}) {
    SCOPED_TRACE(lensLag ? "lens lag" : "streamed");
    TestSupport::TemporaryFolder folder("lumora-csv");
    const std::string report = folder.file("A001.mov.csv");
    for (const std::string& taken : {report, folder.file("A001.mov copy (1).csv"), folder.file("noext")})
      TestSupport::writeFile(taken, "kept");
    ASSERT_EQ(symlink(folder.file("elsewhere").c_str(), folder.file("A001.mov copy (2).csv").c_str()), 0);
    MetaDataExtractor extractor;
    extractor.scanClip(clip.path());
    extractor.setLensLag(lensLag);
    ExtractorTest::Messages messages(extractor);
    std::vector<std::string> written;
    extractor.reportWritten.connect(
        [&](std::string const& path, long const&, long const&, char) { written.push_back(path); });
    writeReport(extractor, report, {"Index"}, {}, "0\n");
    writeReport(extractor, folder.file("noext"), {"Index"}, {}, "1\n");
    const std::vector<std::string> expected{folder.file("A001.mov copy (3).csv"), folder.file("noext copy (1)")};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(messages.at(2), (std::vector<std::string>{"Finished output (csv): " + expected[0] + "\n",
                                                        "Finished output (csv): " + expected[1] + "\n"}));
    EXPECT_EQ(TestSupport::readFile(expected[0]), "Index\n0\n");
    EXPECT_EQ(TestSupport::readFile(expected[1]), "Index\n1\n");
    for (const std::string& taken : {report, folder.file("A001.mov copy (1).csv"), folder.file("noext")})
      EXPECT_EQ(TestSupport::readFile(taken), "kept");
    EXPECT_FALSE(std::filesystem::exists(folder.file("elsewhere")));
  }
}

// A report whose name is as long as a folder entry can be, or nearly, still
// gets a copy name on the next runs: its stem is shortened to make room.
TEST(CsvReport, ReportsOfTheLongestNamesStillTakeACopyName) {
  for (const size_t length : {247, 251, 255}) {
    SCOPED_TRACE(length);
    TestSupport::TemporaryFolder folder("lumora-csv");
    const std::string name = std::string(length - 4, 'r') + ".csv";
    std::set<std::string> contents;
    for (int run = 0; run < 3; ++run) {
      MetaDataExtractor extractor;
      ExtractorTest::Messages messages(extractor);
      writeReport(extractor, folder.file(name), {"Index"}, {}, std::to_string(run) + "\n");
      EXPECT_EQ(messages.at(4), std::vector<std::string>{});
      contents.insert("Index\n" + std::to_string(run) + "\n");
    }
    const std::set<std::string> entries = folder.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.count(name), 1u);
    std::set<std::string> read;
    for (const std::string& entry : entries) {
      EXPECT_LE(entry.size(), 255u) << entry;
      read.insert(TestSupport::readFile(folder.file(entry)));
    }
    EXPECT_EQ(read, contents);
  }
}

// Two runs writing the same report name into one folder at once keep both
// reports, each whole.
TEST(CsvReport, RunsAtOnceKeepEachOthersReports) {
  for (bool lensLag : {false, true}) {
    SCOPED_TRACE(lensLag ? "lens lag" : "streamed");
    TestSupport::TemporaryFolder folder("lumora-csv");
    const std::string report = folder.file("A001.mov.csv");
    MetaDataExtractor first;
    MetaDataExtractor second;
    for (MetaDataExtractor* run : {&first, &second}) run->setLensLag(lensLag);
    RowsWithARunMeanwhile rows("1\n", [&] { writeReport(second, report, {"Index"}, {}, "2\n"); });
    std::istream data(&rows);
    CsvReport(first.parts()).writeCsvReport(report, {"Index"}, {}, data);
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"A001.mov.csv", "A001.mov copy (1).csv"}));
    const std::set<std::string> contents{TestSupport::readFile(report),
                                         TestSupport::readFile(folder.file("A001.mov copy (1).csv"))};
    EXPECT_EQ(contents, (std::set<std::string>{"Index\n1\n", "Index\n2\n"}));
  }
}

TEST(CsvReport, UnwritableReportIsAnErrorNotFinished) {
  TestSupport::TemporaryFolder folder("lumora-csv");
  for (bool lensLag : {false, true}) {
    MetaDataExtractor extractor;
    ExtractorTest::Messages messages(extractor);
    extractor.setLensLag(lensLag);
    writeReport(extractor, folder.file("missing/r.csv"), {"Index"}, {}, "0\n");
    EXPECT_TRUE(messages.at(2).empty());
    EXPECT_EQ(messages.at(4).size(), 1u);
  }
}

TEST(CsvReport, TableModeAlignsTabSeparatedColumns) {
  const struct {
    std::string header;
    std::string keyRow;
    std::vector<std::string> rows;
    std::string expected;
  } cases[] = {
      {"Index\tLens\tIris",
       "None\tcom.kova.camera.Lens\tNone",
       {"0\tZeiss\t2.8", "1\tAngenieux Optimo\t4\textra"},
       "\nIndex  Lens                  Iris  \nNone   com.kova.camera.Lens  None  \n"
       "0      Zeiss                 2.8   \n1      Angenieux Optimo      4     extra\n"},
      // Comma rows are one column each in table mode.
      {"Index,A", "", {"0,1", "1,2"}, "\nIndex,A  \n\n0,1      \n1,2      \n"},
      // A quoted tab belongs to its value; a run of tabs is one separator.
      {"A\tB", "", {"\"x\ty\"\t\t1"}, "\nA    B  \n\nx\ty  1  \n"},
  };
  for (const auto& c : cases) {
    MetaDataExtractor extractor;
    extractor.setTableOutput(true);
    StdoutCapture capture;
    CsvFileWriter(extractor, extractor.getSettings(), extractor.outputFiles())
        .writeCsvFile(c.rows, c.header, c.keyRow, "/nonexistent/never-written.csv");
    EXPECT_EQ(capture.text(), c.expected) << c.header;
  }
}
