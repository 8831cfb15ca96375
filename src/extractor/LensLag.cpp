/*
 * Reads a finished CSV report back, moves its lens columns up by a lag and writes the result
 * through the CSV writer. The header row locates the columns, the middle data row gives the lag
 * type and lag value, and each shifted row is edited as text between separator positions. Missing
 * section borders, a zero type or a zero value leave the rows as they were, yet they are still
 * handed to the writer. An unreadable stream ends the run before that.
 */
#include "extractor/LensLag.h"

#include <iterator>
#include <optional>

#include "extractor/CsvFileWriter.h"
#include "extractor/CsvText.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "metadata/MetaDataInterface.h"

namespace {

constexpr unsigned long kNoLag = 255;

// A report line with the positions of its separators outside quotes.
struct CsvLine {
  // The positions come from the member text, so text must stay declared before separators. They go
  // stale as soon as text changes; build a new CsvLine then.
  CsvLine(std::string line, const std::string& separator)
      : text(std::move(line)), separators(CsvText::separatorPositions(text, separator)) {}
  // The k-th separator counted from 1 (column k starts after it).
  std::optional<size_t> separator(size_t k) const {
    // Column 0 has no separator before it and the last column has none after it, so callers must
    // test the result. In a;b;c, separator(1) is the one before b and separator(3) is empty.
    if (k == 0 || k > separators.size()) return std::nullopt;
    return separators[k - 1];
  }
  std::string text;
  std::vector<size_t> separators;
};

// The index of the column named name, or the header's separator count when
// no column has that name.
size_t columnIndex(const std::vector<std::string>& header, const std::string& name, bool& found) {
  // The first match wins when a name occurs twice. With five columns an unknown name gives 4, so
  // only found tells it from a real hit on the last column.
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) {
      found = true;
      return i;
    }
  found = false;
  return header.empty() ? 0 : header.size() - 1;
}

std::optional<unsigned long> parseUnsigned(const std::string& field) {
  const std::string text = CsvText::unquoteField(field);
  // At most nine digits keeps the value below 1000000000, which fits even a 32-bit unsigned long,
  // so stoul cannot overflow. A sign, blank or decimal point makes the field count as not set.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return std::nullopt;
  return std::stoul(text);
}

}  // namespace

void LensLag::realignLensData(const std::string& path, std::istream& report, const std::vector<std::string>& keys) {
  // The stream may already have been read to its end, and seekg fails while the fail bit is set,
  // so the state is cleared first.
  report.clear();
  report.seekg(0);
  if (!report) {
    parts.owner.reportMessage(4, "Could not read csv stream.\n");
    return;
  }
  const std::string lensSectionFirst = parts.settings.lensSectionFirst;
  const std::string lensSectionLast = parts.settings.lensSectionLast;
  CsvFileWriter writer(parts.owner, parts.settings, parts.outputs);
  const std::string sep = writer.separator();
  std::vector<std::string> records =
      CsvText::splitRecords(std::string((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>()));
  const std::string header = records.empty() ? std::string() : records.front();
  // With frameline output and at least two keys the second record is a key row: it goes to the
  // writer separately, and frame rows start at record 2 instead of 1.
  const bool withKeys = parts.settings.framelineOutput && keys.size() >= 2;
  const std::string keyRow = withKeys && records.size() > 1 ? records[1] : std::string();
  std::vector<CsvLine> lines;
  for (size_t i = withKeys ? 2 : 1; i < records.size(); ++i)
    if (!records[i].empty()) lines.emplace_back(std::move(records[i]), sep);
  // Moves the texts out of lines, so this must be the last use of the rows on each path.
  const auto writeLines = [&] {
    std::vector<std::string> rows;
    rows.reserve(lines.size());
    for (CsvLine& line : lines) rows.push_back(std::move(line.text));
    writer.writeCsvFile(rows, header, keyRow, path);
  };

  if (lensSectionFirst.empty() || lensSectionLast.empty()) {
    parts.owner.reportMessage(1, "No LDS section given.\n");
    writeLines();
    return;
  }
  const std::vector<std::string> columns = CsvText::splitFields(header, sep);
  bool firstFound = false;
  bool lastFound = false;
  bool ignored = false;
  const size_t first = columnIndex(columns, lensSectionFirst, firstFound);
  const size_t last = columnIndex(columns, lensSectionLast, lastFound);
  if (!firstFound || !lastFound) {
    parts.owner.reportMessage(1, "Missing LDS section borders [" + lensSectionFirst + "],[" + lensSectionLast + "].\n");
    writeLines();
    return;
  }
  parts.owner.reportMessage(1, "LDS section range is: " + lensSectionFirst + " ... " + lensSectionLast + "\n");
  const size_t valueColumn = columnIndex(columns, "Lds Lag Value", ignored);
  const size_t typeColumn = columnIndex(columns, "Lds Lag Type", ignored);

  unsigned long lagType = 0;
  unsigned long lagValue = 0;
  if (!lines.empty()) {
    const CsvLine& middle = lines[lines.size() / 2];
    const auto typeStart = middle.separator(typeColumn);
    const auto typeEnd = middle.separator(typeColumn + 1);
    if (typeStart && typeEnd) {
      const auto parsed = parseUnsigned(middle.text.substr(*typeStart + 1, *typeEnd - *typeStart - 1));
      lagType = parsed.value_or(0);
      parts.owner.reportMessage(1, parsed ? "Lag Type: " + std::to_string(*parsed) + "\n" : "Lag Type is not set.\n");
    }
    const auto valueStart = middle.separator(valueColumn);
    if (!valueStart) {
      parts.owner.reportMessage(1, "Could not retrieve Lag Value");
    } else {
      // The value may stand in the last column, so the end of the row closes it when no separator
      // follows.
      const size_t end = middle.separator(valueColumn + 1).value_or(middle.text.size());
      const auto parsed = parseUnsigned(middle.text.substr(*valueStart + 1, end - *valueStart - 1));
      if (!parsed) {
        parts.owner.reportMessage(1, "Lag Value is not set.\n");
      } else {
        std::string text = "Lag Value: " + std::to_string(*parsed) + "\n";
        lagValue = *parsed;
        if (lagValue == kNoLag) {
          lagValue = 0;
          text += "Lag Value is 255(0xFF). Setting 0 lag.\n";
        }
        parts.owner.reportMessage(1, text);
      }
    }
  }

  if (lagType != 0 && lagValue != 0) {
    parts.owner.reportMessage(1, "Realigning LDS data ... \n");
    // A lag of 3 needs at least four rows, or no row would have a source.
    if (lines.size() < lagValue + 1) {
      parts.owner.reportMessage(
          1, "Not enough frames in sequence to apply lag " + std::to_string(lagValue) + " (skipped).\n");
    } else {
      // Going upwards lets the shift work in place, because row i + lagValue is still unchanged
      // when row i reads it. With 10 rows and lag 3, rows 0 to 6 take the lens data of rows 3 to
      // 9, and rows 7 to 9 keep their own.
      for (size_t i = 0; i + lagValue < lines.size(); ++i) {
        CsvLine& line = lines[i];
        const CsvLine& source = lines[i + lagValue];
        const auto from = line.separator(first);
        const auto to = line.separator(last + 1);
        const auto sourceFrom = source.separator(first);
        const auto sourceTo = source.separator(last + 1);
        std::string text = line.text;
        if (from && to && sourceFrom && sourceTo)
          text.replace(*from, *to - *from + 1, source.text.substr(*sourceFrom, *sourceTo - *sourceFrom + 1));
        // The pasted section can differ in length from the old one, so the separators are found
        // again before the lag value is located.
        line = CsvLine(std::move(text), sep);
        const auto valueFrom = line.separator(valueColumn);
        const auto valueTo = line.separator(valueColumn + 1);
        if (valueFrom && valueTo) {
          line.text.replace(*valueFrom + 1, *valueTo - *valueFrom - 1, "0");
          line = CsvLine(std::move(line.text), sep);
        }
        parts.signals.progress(static_cast<long>(i));
      }
    }
  }
  writeLines();
}
