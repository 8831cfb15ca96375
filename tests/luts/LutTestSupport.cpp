/*
 * Reads whitespace-separated numbers up to the first token that is not one, giving an empty vector
 * for a file that cannot be opened, and builds paths below LUMORA_TEST_DATA_DIR.
 */
#include "LutTestSupport.h"

#include <fstream>

namespace LutTestSupport {

std::vector<double> readNumbers(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> numbers;
  double value = 0.0;
  while (in >> value) numbers.push_back(value);
  return numbers;
}

std::string dataPath(const std::string& name) { return std::string(LUMORA_TEST_DATA_DIR) + "/" + name; }

}  // namespace LutTestSupport
