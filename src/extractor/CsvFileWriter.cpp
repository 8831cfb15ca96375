/*
 * Puts report rows into a file under a free name or, with tableOutput set, into an aligned table
 * on standard output. Both ways take their row count from the same method, so they leave out the
 * same lag rows. The file is finished by a commit after the last row; a failed open or commit is
 * recorded in the outputs and reported.
 */
#include "extractor/CsvFileWriter.h"

#include <algorithm>
#include <iostream>

#include "base/ErrorValue.h"
#include "base/FreeName.h"
#include "base/SafeFileWriter.h"
#include "extractor/CsvText.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/OutputFiles.h"
#include "metadata/MetaDataInterface.h"

namespace {

// Each token left-aligned and padded to its column's width; tokens beyond
// the known columns as they are.
void printTableRow(const std::vector<std::string>& tokens, const std::vector<size_t>& widths) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::cout << tokens[i];
    if (i < widths.size() && tokens[i].size() < widths[i]) std::cout << std::string(widths[i] - tokens[i].size(), ' ');
  }
  std::cout << '\n';
}

// Key and first rows may have fewer tokens than the header; a missing one counts as width 0.
size_t tokenLength(const std::vector<std::string>& tokens, size_t i) {
  return i < tokens.size() ? tokens[i].size() : 0;
}

}  // namespace

const std::string& CsvFileWriter::separator() const { return settings.csvSeparator; }

// With an overplus of 3, 10 rows give 7, but 3 rows stay 3, so a short report is not emptied. A
// negative setting counts as 0.
size_t CsvFileWriter::rowsWithoutOverplus(size_t rows) const {
  const size_t overplus = static_cast<size_t>(std::max(settings.lagOverplus, 0));
  return overplus < rows ? rows - overplus : rows;
}

std::string CsvFileWriter::writeCsvFile(const std::vector<std::string>& rows, const std::string& header,
                                        const std::string& keyRow, const std::string& path) {
  if (settings.tableOutput) {
    writeCsvTable(rows, header, keyRow);
    return path;
  }
  // Row by row into the file: a report of many frames is never copied whole.
  SafeFileWriter writer([&path](unsigned n) { return copyName(path, n); });
  ErrorValue result = writer.open();
  if (!result.isError) {
    const auto writeLine = [&writer](const std::string& line) {
      writer.write(line);
      writer.write("\n");
    };
    writeLine(header);
    if (!keyRow.empty()) writeLine(keyRow);
    const size_t count = rowsWithoutOverplus(rows.size());
    for (size_t i = 0; i < count; ++i) writeLine(rows[i]);
    result = writer.commit();
  }
  if (result.isError) {
    outputs.recordFailedOutput(path);
    reporter.reportMessage(4, "Could not write csv report: " + path + "\n");
    return path;
  }
  // The report names the writer's path, which differs from the wanted one when copyName had to
  // supply another name.
  reporter.reportMessage(2, "Finished output (csv): " + writer.path() + "\n");
  return writer.path();
}

void CsvFileWriter::writeCsvTable(const std::vector<std::string>& rows, const std::string& header,
                                  const std::string& keyRow) {
  const auto tokens = [](const std::string& line) { return CsvText::splitFields(line, "\t", true); };
  const std::vector<std::string> headerTokens = tokens(header);
  const std::vector<std::string> keyTokens = tokens(keyRow);
  const std::vector<std::string> firstTokens = rows.empty() ? std::vector<std::string>() : tokens(rows.front());
  // Widths come from the header, key row and first data row alone, plus 2 for the gap: lengths 3,
  // 0 and 5 give 7. A longer token in a later row is not cut but shifts the rest of its row.
  std::vector<size_t> widths;
  for (size_t i = 0; i < headerTokens.size(); ++i)
    widths.push_back(std::max({headerTokens[i].size(), tokenLength(keyTokens, i), tokenLength(firstTokens, i)}) + 2);
  std::cout << '\n';
  printTableRow(headerTokens, widths);
  printTableRow(keyTokens, widths);
  const size_t count = rowsWithoutOverplus(rows.size());
  for (size_t i = 0; i < count; ++i) printTableRow(tokens(rows[i]), widths);
  std::cout.flush();
}
