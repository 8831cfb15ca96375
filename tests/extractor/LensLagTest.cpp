// Lens-data lag realignment: the lag read from the middle row, the lens
// columns shifted up by it, the lag values cleared, and the reports when
// nothing can be shifted.
#include <gtest/gtest.h>

#include <sstream>

#include "CsvReading.h"
#include "ExtractorTestSupport.h"
#include "extractor/CsvReport.h"
#include "extractor/CsvText.h"
#include "extractor/LensLag.h"
#include "extractor/MetaDataExtractor.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

using ExtractorTest::Rows;

// Column positions matter: the tests name the lens columns 2 to 4 and the lag value column 6 by
// number, and one case replaces entry 4 to remove the end of the lens section.
const std::vector<std::string> kColumns = {"Index",        "Operator",     "Lens Focus Distance", "Lens Zoom",
                                           "Lens Linear Iris", "Lds Lag Type", "Lds Lag Value",  "Tail"};

// Rows of the standard columns: lens values carry the row number, the
// operator text holds separators and quotes of every kind.
Rows lensRows(size_t n, const std::string& lagType, const std::string& lagValue) {
  Rows rows;
  for (size_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    // Row 3 becomes f3, z3, i3 and t3. The unshifted operator and tail columns on both sides of
    // the lens section carry the row number too, so a shift that cuts too wide shows up in them.
    rows.push_back({k, "Ann \"A\", cam;\t" + k, "f" + k, "z" + k, "i" + k, lagType, lagValue, "t" + k});
  }
  return rows;
}

// Builds the report as the writer would stream it: the column names first, then the rows, each
// line ended by a newline. Quoting depends on the separator, because a field must be quoted for
// the separator in use.
std::string reportText(const std::vector<std::string>& columns, const Rows& rows, char separator) {
  std::string text;
  // The separator goes before a field, except the first, so the last column has none after it. The
  // test with the lens section at the end of the row depends on that.
  const auto line = [&](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i)
      text += (i ? std::string(1, separator) : "") + CsvText::quoteField(fields[i], std::string(1, separator));
    text += '\n';
  };
  line(columns);
  for (const auto& row : rows) line(row);
  return text;
}

// The rows as a reader expects them after a shift by lag: every row but the
// last lag ones takes the lens columns [first, last] of the row lag later
// and a lag value of 0.
Rows shifted(Rows rows, size_t lag, size_t first, size_t last, size_t valueColumn) {
  // Written as i + lag < size because size - lag would wrap around for a lag larger than the row
  // count. With 10 rows and lag 2, rows 0 to 7 change while rows 8 and 9 keep their lens values
  // and their lag value.
  for (size_t i = 0; i + lag < rows.size(); ++i) {
    // Going upwards is needed to work in place: row i + lag is read before the loop reaches and
    // overwrites it.
    for (size_t k = first; k <= last; ++k) rows[i][k] = rows[i + lag][k];
    rows[i][valueColumn] = "0";
  }
  return rows;
}

// What one realignment left behind: the data rows without the column names, the level 1 messages,
// and the row numbers sent through the progress signal.
struct Outcome {
  Rows rows;
  std::vector<std::string> info;
  std::vector<long> progress;
};

// Runs one realignment from generated text to a file and reads that file back with Python's
// reader, so the quoting is checked by a second implementation. The results are copied into the
// outcome before the temporary folder goes away.
Outcome realign(const std::vector<std::string>& columns, const Rows& rows, char separator) {
  TestSupport::TemporaryFolder folder("lumora-lag");
  MetaDataExtractor extractor;
  extractor.setCsvSeparator(std::string(1, separator));
  extractor.setLensSectionBorders("Lens Focus Distance", "Lens Linear Iris");
  ExtractorTest::Messages messages(extractor);
  Outcome outcome;
  // Connected before the call so that no row number is missed. The lambda refers to the local
  // outcome, which stays alive for the whole realignment.
  extractor.progress.connect([&](long const& row) { outcome.progress.push_back(row); });
  std::stringstream report(reportText(columns, rows, separator));
  report.seekg(0, std::ios::end);  // left where a writer leaves it
  LensLag(extractor.parts()).realignLensData(folder.file("r.csv"), report, {});
  outcome.rows = ExtractorTest::readCsvWithPython(folder.file("r.csv"), separator);
  // Erasing the first element of an empty vector is undefined, so a file read back without rows is
  // left as it is.
  if (!outcome.rows.empty()) outcome.rows.erase(outcome.rows.begin());
  outcome.info = messages.at(1);
  return outcome;
}

// Compares whole messages, including the final newline, so a case has to give the exact text.
bool reported(const Outcome& outcome, const std::string& text) {
  return std::find(outcome.info.begin(), outcome.info.end(), text) != outcome.info.end();
}

}  // namespace

TEST(LensLag, LagOfTwoShiftsLensColumnsForEverySeparator) {
  for (char separator : {',', ';', '\t'}) {
    const Rows rows = lensRows(10, "1", "2");
    const Outcome outcome = realign(kColumns, rows, separator);
    // The separator is printed as a number because a tab would be invisible in the failure
    // message.
    EXPECT_EQ(outcome.rows, shifted(rows, 2, 2, 4, 6)) << int(separator);
    // One progress value per shifted row: 10 rows less a lag of 2 gives 0 to 7.
    EXPECT_EQ(outcome.progress, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(outcome.info, (std::vector<std::string>{"LDS section range is: Lens Focus Distance ... Lens Linear Iris\n",
                                                      "Lag Type: 1\n", "Lag Value: 2\n", "Realigning LDS data ... \n"}));
  }
}

TEST(LensLag, NothingShiftedWhenTheLagCannotApply) {
  std::vector<std::string> noIris = kColumns;
  // Renaming entry 4 takes away the column that realign() sets as the end of the lens section.
  noIris[4] = "Lens Iris";
  // Three rows with lag 3 are the boundary case: no row has another one three places later. The
  // case without rows still reports the section range, since the column names alone are enough to
  // find it.
  const struct {
    std::string name;
    std::vector<std::string> columns;
    Rows rows;
    std::string message;
  } cases[] = {
      {"lag 255", kColumns, lensRows(6, "1", "255"), "Lag Value: 255\nLag Value is 255(0xFF). Setting 0 lag.\n"},
      {"type 0", kColumns, lensRows(6, "0", "3"), "Lag Type: 0\n"},
      {"type not a number", kColumns, lensRows(6, "x", "2"), "Lag Type is not set.\n"},
      {"value not a number", kColumns, lensRows(6, "1", "--"), "Lag Value is not set.\n"},
      {"too few rows", kColumns, lensRows(3, "1", "3"), "Not enough frames in sequence to apply lag 3 (skipped).\n"},
      {"no iris column", noIris, lensRows(6, "1", "2"),
       "Missing LDS section borders [Lens Focus Distance],[Lens Linear Iris].\n"},
      {"no rows", kColumns, {}, "LDS section range is: Lens Focus Distance ... Lens Linear Iris\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = realign(c.columns, c.rows, ',');
    EXPECT_EQ(outcome.rows, c.rows) << c.name;
    EXPECT_TRUE(reported(outcome, c.message)) << c.name;
    EXPECT_TRUE(outcome.progress.empty()) << c.name;
    // Whether the realigning message appears with too few rows is left open here; the other cases
    // must stop before it.
    if (c.name != "too few rows") {
      EXPECT_FALSE(reported(outcome, "Realigning LDS data ... \n")) << c.name;
    }
  }
}

TEST(LensLag, LensSectionAtTheEndOfTheRowOnlyClearsLagValues) {
  // No separator follows the last lens column, so its span cannot be cut.
  const std::vector<std::string> columns = {"Index", "Lds Lag Type", "Lds Lag Value", "Lens Focus Distance",
                                            "Lens Linear Iris"};
  Rows rows;
  for (int i = 0; i < 5; ++i) rows.push_back({std::to_string(i), "1", "2", "f" + std::to_string(i), "i" + std::to_string(i)});
  const Outcome outcome = realign(columns, rows, ',');
  Rows expected = rows;
  // Five rows less a lag of 2 leaves rows 0 to 2 to be cleared. Column 2 is the lag value in this
  // layout, and the lens fields are expected to keep their own row's values.
  for (int i = 0; i < 3; ++i) expected[i][2] = "0";
  EXPECT_EQ(outcome.rows, expected);
}

TEST(LensLag, ReportWriterHandsOverAndDropsTheOverplus) {
  TestSupport::TemporaryFolder folder("lumora-lag");
  MetaDataExtractor extractor;
  extractor.setLensLag(true);
  extractor.setLensSectionBorders("Lens Focus Distance", "Lens Linear Iris");
  extractor.setRangeEnd(5);
  uint32_t first = 0;
  int32_t end = 0;
  // The range grows by two rows because rows 4 and 5 take their lens values from rows 6 and 7.
  extractor.prepareRange(first, end, 9);  // frames 0-5 and two more
  ASSERT_EQ(end, 8);
  const Rows rows = lensRows(8, "1", "2");
  std::string data = reportText(kColumns, rows, ',');
  // The column names are passed to the writer separately, so the stream must begin with the first
  // data row.
  data.erase(0, data.find('\n') + 1);
  std::istringstream stream(data);
  CsvReport(extractor.parts()).writeCsvReport(folder.file("r.csv"), kColumns, {}, stream);
  const Rows written = ExtractorTest::readCsvWithPython(folder.file("r.csv"), ',');
  Rows expected = shifted(rows, 2, 2, 4, 6);
  // Cut after the shift, not before it: row 5 must hold f7, z7 and i7, which come from a row that
  // is itself dropped.
  expected.resize(6);
  expected.insert(expected.begin(), kColumns);
  EXPECT_EQ(written, expected);
}

TEST(LensLag, UnreadableStreamWritesNothing) {
  TestSupport::TemporaryFolder folder("lumora-lag");
  MetaDataExtractor extractor;
  ExtractorTest::Messages messages(extractor);
  // A stream without a buffer starts with its bad bit set, so reading fails at once.
  std::istream report(nullptr);
  LensLag(extractor.parts()).realignLensData(folder.file("r.csv"), report, {});
  EXPECT_EQ(messages.at(4), (std::vector<std::string>{"Could not read csv stream.\n"}));
  EXPECT_TRUE(folder.entries().empty());
}
