#pragma once

#include <string>
#include <vector>

namespace ExtractorTest {

// The rows of a CSV file, each a list of its fields.
using Rows = std::vector<std::vector<std::string>>;

// The rows of a CSV file as Python's csv module reads them with the given
// delimiter.
std::vector<std::vector<std::string>> readCsvWithPython(const std::string& path, char delimiter);

// The value of a named column in one row of such rows (row 0 is the header);
// a marker text when the header has no such column.
std::string csvColumn(const std::vector<std::vector<std::string>>& rows, size_t row, const std::string& name);

}  // namespace ExtractorTest
