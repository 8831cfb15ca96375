#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Rows of a reference file in the test tree (written by data/make_reference.py):
// whitespace-separated fields, the first ones possibly words.
inline std::vector<std::vector<std::string>> readReferenceRows(const std::string& name) {
  std::ifstream in(std::string(LUMORA_TEST_DATA_DIR) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}
