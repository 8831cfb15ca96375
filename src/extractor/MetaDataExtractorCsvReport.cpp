/*
 * Turns the values of a clip's frames into a report: a CSV file, an aligned table on standard
 * output, or text handed to the lens realignment. writeFrameValueRow runs once per frame and
 * appends one line to a stream, and the call for the first frame also supplies the column names
 * and keys. writeCsvReport later takes that stream apart into records again, joins the header and
 * picks the output. Cells are quoted when a row is built, so the splitting has to follow the same
 * quoting.
 */
#include <algorithm>
#include <iostream>
#include <sstream>

#include "extractor/CsvText.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/MetaDataGroup.h"

namespace {

// Separators go between fields only, so an empty list gives an empty string, which writeCsvFile
// takes to mean that there is no key row.
std::string joinFields(const std::vector<std::string>& fields, char separator) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += separator;
    row += CsvText::quoteField(fields[i], separator);
  }
  return row;
}

// The fallback stands in for a missing attribute only; one that is present but empty is returned
// empty.
std::string attributeOr(const MetaDataEntry& entry, const std::string& name, const std::string& fallback) {
  const auto found = entry.attributes.find(name);
  return found == entry.attributes.end() ? fallback : found->second;
}

// Each token left-aligned and padded to its column's width; tokens beyond
// the known columns as they are.
void printTableRow(const std::vector<std::string>& tokens, const std::vector<size_t>& widths) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::cout << tokens[i];
    // The size test also keeps the unsigned subtraction from wrapping when a token is longer than
    // its column.
    if (i < widths.size() && tokens[i].size() < widths[i]) std::cout << std::string(widths[i] - tokens[i].size(), ' ');
  }
  std::cout << '\n';
}

// What is left of a stream, read in one piece when its end can be found.
std::string readRest(std::istream& data) {
  // A stream that cannot be positioned gives -1 here and is copied through its buffer further
  // down.
  const std::istream::pos_type start = data.tellg();
  if (start != std::istream::pos_type(-1) && data.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = data.tellg();
    // Back to where reading began, so that text already consumed before the call stays out of the
    // result.
    data.seekg(start);
    std::string text(static_cast<size_t>(end - start), '\0');
    data.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Fewer characters than measured can arrive, for instance when a text-mode stream folds line
    // ends, so the string is cut to what was read.
    text.resize(static_cast<size_t>(data.gcount()));
    return text;
  }
  // A refused seek leaves the fail bit set on the caller's stream. The copy below reads the stream
  // buffer directly.
  data.clear();
  std::ostringstream buffer;
  buffer << data.rdbuf();
  return std::move(buffer).str();
}

size_t tokenLength(const std::vector<std::string>& tokens, size_t i) { return i < tokens.size() ? tokens[i].size() : 0; }

}  // namespace

// The non-empty records of the data text; progress once per line end,
// empty records included.
std::vector<std::string> MetaDataExtractor::splitDataRows(std::istream& data) {
  const std::string text = readRest(data);
  std::vector<std::string> rows;
  // Each quote flips this state, so a line end inside a quoted cell stays part of its record. A
  // doubled quote within a cell flips it twice and changes nothing.
  bool quoted = false;
  long row = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] != '\n' || quoted) continue;
    progress(row++);
    // For the text a, two line ends, then b, this keeps a, drops the empty record because i equals
    // start, and progress has been called with 0 and 1.
    if (i > start) rows.emplace_back(text, start, i - start);
    start = i + 1;
  }
  // Text after the last line end is a record too, but without a progress call. After an unclosed
  // quote, the whole remainder ends up here.
  if (start < text.size()) rows.emplace_back(text, start);
  return rows;
}

char MetaDataExtractor::separatorChar() const { return csvSeparator.empty() ? ',' : csvSeparator.front(); }

// A negative lagOverplus counts as 0. If the overplus would use up the rows, nothing is dropped:
// with an overplus of 3, 10 rows become 7, but 3 rows stay 3.
size_t MetaDataExtractor::rowsWithoutOverplus(size_t rows) const {
  const size_t overplus = static_cast<size_t>(std::max(lagOverplus, 0));
  return overplus < rows ? rows - overplus : rows;
}

void MetaDataExtractor::writeFrameValueRow(uint32_t frameIndex, const std::vector<MetaDataGroup>& groups,
                                           std::ostream& out, std::vector<std::string>& names,
                                           std::vector<std::string>& keys) {
  const char separator = separatorChar();
  const bool firstFrame = frameIndex == rangeFirst;
  std::string row = std::to_string(frameIndex);
  // Right-aligned to eight characters: 42 gets six leading spaces, and longer numbers keep their
  // length.
  if (row.size() < 8) row.insert(0, 8 - row.size(), ' ');
  for (const MetaDataGroup& group : groups) {
    // One separator before the group and one between its entries, so groups of a, b and of c give
    // index,a,b,c.
    row += separator;
    for (size_t i = 0; i < group.entries.size(); ++i) {
      const MetaDataEntry& entry = group.entries[i];
      if (firstFrame) {
        names.push_back(entry.name);
        // One key per name, None where the entry has no QTKEY, so that the key row lines up with
        // the column names.
        if (framelineOutput) keys.push_back(attributeOr(entry, "QTKEY", "None"));
      }
      std::string cell = entry.value;
      // Added before quoting, so value and hex text stay one cell.
      if (hexOutput) cell += " [" + attributeOr(entry, "Hex", "") + "]";
      row += CsvText::quoteField(cell, separator);
      if (i + 1 < group.entries.size()) row += separator;
    }
  }
  row += '\n';
  out << row;
  out.flush();
}

void MetaDataExtractor::writeCsvReport(const std::string& fileName, const std::vector<std::string>& columns,
                                       const std::vector<std::string>& keys, std::istream& data) {
  const char separator = separatorChar();
  // The callers start keys with one placeholder for the index column, so a second element shows
  // that an entry has added its key.
  const bool withKeys = framelineOutput && keys.size() >= 2;
  std::string header = joinFields(columns, separator);
  std::string keyRow;
  if (withKeys) {
    reportMessage(1, "Displaying QuickTime keys ...\n");
    keyRow = joinFields(keys, separator);
  }
  const std::vector<std::string> rows = splitDataRows(data);
  framesRead();

  const std::string path = makeUniqueFileName(fileName);
  // Compared again after writing: a grown list means an output failed in between, and the success
  // summary is then left out.
  const size_t failuresBefore = failedOutputs.size();
  if (lensLag) {
    // The realignment gets the rows untrimmed; the overplus is taken off only in the other branch.
    std::stringstream report;
    report << header << '\n';
    if (withKeys) report << keyRow << '\n';
    for (const std::string& line : rows) report << line << '\n';
    realignLensData(path, report, keys);
  } else {
    writeCsvFile(rows, header, keyRow, path);
  }
  if (singleClip && failedOutputs.size() == failuresBefore)
    reportWritten(path, static_cast<long>(rowsWithoutOverplus(rows.size())), static_cast<long>(columns.size()),
                  separator);
}

void MetaDataExtractor::writeCsvFile(const std::vector<std::string>& rows, const std::string& header,
                                     const std::string& keyRow, const std::string& path) {
  // The table replaces the file, so path goes unused and nothing is written to disk.
  if (tableOutput) {
    writeCsvTable(rows, header, keyRow);
    return;
  }
  std::string text = header + '\n';
  if (!keyRow.empty()) text += keyRow + '\n';
  const size_t count = rowsWithoutOverplus(rows.size());
  for (size_t i = 0; i < count; ++i) text += rows[i] + '\n';
  if (!writeTextFile(path, text)) {
    reportMessage(4, "Could not write csv report: " + path + "\n");
    return;
  }
  reportMessage(2, "Finished output (csv): " + path + "\n");
}

void MetaDataExtractor::writeCsvTable(const std::vector<std::string>& rows, const std::string& header,
                                      const std::string& keyRow) {
  const auto tokens = [](const std::string& line) { return CsvText::splitFields(line, '\t', true); };
  const std::vector<std::string> headerTokens = tokens(header);
  const std::vector<std::string> keyTokens = tokens(keyRow);
  const std::vector<std::string> firstTokens = rows.empty() ? std::vector<std::string>() : tokens(rows.front());
  std::vector<size_t> widths;
  // Only header, keys and first row are measured, plus a gap of two: lengths 5, 3 and 8 give a
  // width of 10. A longer cell in a later row gets no padding and pushes the rest of its line to
  // the right.
  for (size_t i = 0; i < headerTokens.size(); ++i)
    widths.push_back(std::max({headerTokens[i].size(), tokenLength(keyTokens, i), tokenLength(firstTokens, i)}) + 2);
  std::cout << '\n';
  printTableRow(headerTokens, widths);
  printTableRow(keyTokens, widths);
  const size_t count = rowsWithoutOverplus(rows.size());
  for (size_t i = 0; i < count; ++i) printTableRow(tokens(rows[i]), widths);
  std::cout.flush();
}
