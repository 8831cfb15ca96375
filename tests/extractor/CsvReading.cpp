#include "CsvReading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ExternalProgram.h"

namespace ExtractorTest {

std::vector<std::vector<std::string>> readCsvWithPython(const std::string& path, char delimiter) {
  // Unit and record separators frame the fields, since the values may hold
  // any printable text and line ends.
  const char* script = R"(
import csv, sys
with open(sys.argv[1], newline='') as f:
    for row in csv.reader(f, delimiter=sys.argv[2]):
        sys.stdout.write('\x1f'.join(row) + '\x1e')
)";
  std::string out;
  const int status =
      TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, path, std::string(1, delimiter)}, &out);
  EXPECT_EQ(status, 0) << path;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  for (char c : out) {
    if (c == '\x1f' || c == '\x1e') {
      row.push_back(field);
      field.clear();
    }
    if (c == '\x1e') {
      rows.push_back(row);
      row.clear();
    } else if (c != '\x1f') {
      field += c;
    }
  }
  return rows;
}

std::string csvColumn(const std::vector<std::vector<std::string>>& rows, size_t row, const std::string& name) {
  const auto& header = rows.at(0);
  const auto at = std::find(header.begin(), header.end(), name);
  if (at == header.end()) return "<no column " + name + ">";
  return rows.at(row).at(static_cast<size_t>(at - header.begin()));
}

}  // namespace ExtractorTest
