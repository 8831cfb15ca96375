#pragma once

#include <cstddef>
#include <string>
#include <vector>

class MetaDataInterface;
class OutputFiles;
struct ExtractorSettings;

// Writes the rows of a CSV report, less the lag frames of the range at the
// end, with the settings' separator: into a file or, in table mode, aligned
// on standard output. A file that cannot be written is kept in the outputs
// and reported.
class CsvFileWriter {
 public:
  CsvFileWriter(MetaDataInterface& reporter, const ExtractorSettings& settings, OutputFiles& outputs)
      : reporter(reporter), settings(settings), outputs(outputs) {}

  // Writes the rows to path, or in table mode prints them aligned on
  // standard output.
  void writeCsvFile(const std::vector<std::string>& rows, const std::string& header, const std::string& keyRow,
                    const std::string& path);
  // The rows printed aligned on standard output, split at tabs.
  void writeCsvTable(const std::vector<std::string>& rows, const std::string& header, const std::string& keyRow);
  // The separator: one character, or none when the setting is empty.
  const std::string& separator() const;
  // The count of rows less the range's lag frames, when there are more rows.
  size_t rowsWithoutOverplus(size_t rows) const;

 private:
  MetaDataInterface& reporter;
  const ExtractorSettings& settings;
  OutputFiles& outputs;
};
