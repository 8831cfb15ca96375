#pragma once

#include <string>
#include <vector>

namespace ExtractorTest {

// The rows of a CSV file as Python's csv module reads them with the given
// delimiter.
std::vector<std::vector<std::string>> readCsvWithPython(const std::string& path, char delimiter);

}  // namespace ExtractorTest
