#include "extractor/CsvReport.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <sstream>
#include <string_view>

#include "base/ErrorValue.h"
#include "base/FreeName.h"
#include "base/SafeFileWriter.h"
#include "extractor/ClipScan.h"
#include "extractor/CsvFileWriter.h"
#include "extractor/CsvText.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "extractor/LensLag.h"
#include "extractor/OutputFiles.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

// Whether the text holds an odd number of double quotes, which flips
// whether what follows is inside a quoted field.
bool oddQuoteCount(std::string_view text) {
  bool odd = false;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    odd = !odd;
  }
  return odd;
}

std::string joinFields(const std::vector<std::string>& fields, const std::string& separator) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += separator;
    row += CsvText::quoteField(fields[i], separator);
  }
  return row;
}

std::string attributeOr(const MetaDataEntry& entry, const std::string& name, const std::string& fallback) {
  const auto found = entry.attributes.find(name);
  return found == entry.attributes.end() ? fallback : found->second;
}

}  // namespace

// The non-empty records of the data text, read in pieces; progress once per
// line end, empty records included. A line end inside quotes is part of its
// record. take gets whether the record's line end follows it in memory (a
// record read whole within one piece); pieceEnd runs before the piece is
// overwritten by the next.
void CsvReport::forEachDataRow(std::istream& data, const std::function<void(std::string_view, bool)>& take,
                               const std::function<void()>& pieceEnd) {
  std::vector<char> piece(1 << 20);
  std::string record;
  bool quoted = false;
  long row = 0;
  while (data.read(piece.data(), static_cast<std::streamsize>(piece.size())) || data.gcount() > 0) {
    const std::string_view text(piece.data(), static_cast<size_t>(data.gcount()));
    size_t start = 0;
    // Line by line with memchr: a byte at a time made the scan cost more than
    // the writing.
    for (size_t from = 0; from < text.size();) {
      const size_t end = std::min(text.find('\n', from), text.size());
      if (oddQuoteCount(text.substr(from, end - from))) quoted = !quoted;
      if (end == text.size()) break;
      from = end + 1;
      if (quoted) continue;
      parts.signals.progress(row++);
      if (record.empty()) {
        if (end > start) take(text.substr(start, end - start), true);
      } else {
        record.append(text, start, end - start);
        take(record, false);
        record.clear();
      }
      start = end + 1;
    }
    record.append(text, start);
    if (pieceEnd) pieceEnd();
  }
  if (!record.empty()) take(record, false);
}

std::vector<std::string> CsvReport::splitDataRows(std::istream& data) {
  std::vector<std::string> rows;
  forEachDataRow(data, [&rows](std::string_view row, bool) { rows.emplace_back(row); });
  return rows;
}

void CsvReport::writeFrameValueRow(uint32_t frameIndex, const std::vector<MetaDataGroup>& groups, std::ostream& out,
                                   std::vector<std::string>& names, std::vector<std::string>& keys) {
  const std::string& separator = fileWriter().separator();
  const bool firstFrame = frameIndex == parts.settings.rangeFirst;
  std::string row = std::to_string(frameIndex);
  if (row.size() < 8) row.insert(0, 8 - row.size(), ' ');
  for (const MetaDataGroup& group : groups) {
    row += separator;
    for (size_t i = 0; i < group.entries.size(); ++i) {
      const MetaDataEntry& entry = group.entries[i];
      if (firstFrame) {
        names.push_back(entry.name);
        if (parts.settings.framelineOutput) keys.push_back(attributeOr(entry, "QTKEY", "None"));
      }
      std::string cell = entry.value;
      if (parts.settings.hexOutput) cell += " [" + attributeOr(entry, "Hex", "") + "]";
      row += CsvText::quoteField(cell, separator);
      if (i + 1 < group.entries.size()) row += separator;
    }
  }
  row += '\n';
  out << row;
  out.flush();
}

void CsvReport::writeCsvReport(const std::string& fileName, const std::vector<std::string>& columns,
                               const std::vector<std::string>& keys, std::istream& data) {
  const std::string& separator = fileWriter().separator();
  const bool withKeys = parts.settings.framelineOutput && keys.size() >= 2;
  std::string header = joinFields(columns, separator);
  std::string keyRow;
  if (withKeys) {
    parts.owner.reportMessage(1, "Displaying QuickTime keys ...\n");
    keyRow = joinFields(keys, separator);
  }
  const size_t failuresBefore = parts.outputs.getFailedOutputs().size();
  std::string path = fileName;
  size_t rowCount = 0;
  if (!parts.settings.lensLag && !parts.settings.tableOutput) {
    rowCount = streamCsvFile(data, header, keyRow, path);
  } else {
    const std::vector<std::string> rows = splitDataRows(data);
    parts.signals.framesRead();
    rowCount = rows.size();
    if (parts.settings.lensLag) {
      std::stringstream report;
      report << header << '\n';
      if (withKeys) report << keyRow << '\n';
      for (const std::string& line : rows) report << line << '\n';
      path = LensLag(parts).realignLensData(fileName, report, keys);
    } else {
      fileWriter().writeCsvTable(rows, header, keyRow);
    }
  }
  const bool failed = parts.outputs.getFailedOutputs().size() != failuresBefore;
  if (parts.scan.isSingleClip() && !failed)
    parts.signals.reportWritten(path, static_cast<long>(fileWriter().rowsWithoutOverplus(rowCount)),
                                static_cast<long>(columns.size()), separator.empty() ? '\0' : separator.front());
}

// The rows go to the file as they are read, the last lagOverplus held back
// until it is known whether they are the report's last (they are left out
// only when there are more rows than that); the report is never held whole.
size_t CsvReport::streamCsvFile(std::istream& data, const std::string& header, const std::string& keyRow,
                                std::string& path) {
  SafeFileWriter writer([wanted = path](unsigned n) { return copyName(wanted, n); });
  const ErrorValue opened = writer.open();
  const auto writeLine = [&writer, &opened](std::string_view line) {
    if (opened.isError) return;
    writer.write(line);
    writer.write("\n");
  };
  writeLine(header);
  if (!keyRow.empty()) writeLine(keyRow);
  const size_t overplus = static_cast<size_t>(std::max(parts.settings.lagOverplus, 0));
  std::deque<std::string> held;
  size_t rows = 0;
  // Rows that lie side by side in the piece just read, each with its line
  // end, go to the file in one write instead of being copied row by row.
  std::string_view together;
  const auto writeTogether = [&] {
    if (!opened.isError) writer.write(together);
    together = {};
  };
  forEachDataRow(
      data,
      [&](std::string_view row, bool lineEndFollows) {
        ++rows;
        if (overplus == 0 && lineEndFollows) {
          if (together.data() + together.size() != row.data()) writeTogether();
          together =
              std::string_view(together.empty() ? row.data() : together.data(), together.size() + row.size() + 1);
          return;
        }
        writeTogether();
        if (overplus == 0) return writeLine(row);
        held.emplace_back(row);
        if (held.size() <= overplus) return;
        writeLine(held.front());
        held.pop_front();
      },
      writeTogether);
  writeTogether();
  parts.signals.framesRead();
  if (rows <= overplus)
    for (const std::string& row : held) writeLine(row);
  const ErrorValue result = opened.isError ? opened : writer.commit();
  if (result.isError) {
    parts.outputs.recordFailedOutput(path);
    parts.owner.reportMessage(4, "Could not write csv report: " + path + "\n");
    return rows;
  }
  path = writer.path();
  parts.owner.reportMessage(2, "Finished output (csv): " + path + "\n");
  return rows;
}

CsvFileWriter CsvReport::fileWriter() const { return CsvFileWriter(parts.owner, parts.settings, parts.outputs); }
