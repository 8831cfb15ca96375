#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "extractor/ExtractorParts.h"

class CsvFileWriter;
class MetaDataGroup;

// The CSV report of a clip or sequence, one row per frame, written with the
// settings' separator, range and output options; progress goes to the
// signals and failed outputs to the outputs.
class CsvReport {
 public:
  explicit CsvReport(const ExtractorParts& parts) : parts(parts) {}

  // One report row of a frame: the index right-aligned in eight characters,
  // then per group a separator and its values between separators (each with
  // " [hex]" when hex output is on). On the range's first frame the entry
  // names, and with frame-line output their QuickTime keys ("None" without),
  // are appended to names and keys.
  void writeFrameValueRow(uint32_t frameIndex, const std::vector<MetaDataGroup>& groups, std::ostream& out,
                          std::vector<std::string>& names, std::vector<std::string>& keys);
  // The report of a clip or sequence under a unique name made from fileName:
  // the header row, the key row (frame-line output and two keys or more) and
  // the non-empty rows of the data text, less the lag overplus at the end;
  // with lens lag on the lens data are realigned first.
  void writeCsvReport(const std::string& fileName, const std::vector<std::string>& columns,
                      const std::vector<std::string>& keys, std::istream& data);

 private:
  void forEachDataRow(std::istream& data, const std::function<void(std::string_view, bool)>& take,
                      const std::function<void()>& pieceEnd = {});
  std::vector<std::string> splitDataRows(std::istream& data);
  // Writes the plain CSV report as its rows are read under the first free
  // name made from path, which path then holds; the number of rows.
  size_t streamCsvFile(std::istream& data, const std::string& header, const std::string& keyRow, std::string& path);
  CsvFileWriter fileWriter() const;

  ExtractorParts parts;
};
