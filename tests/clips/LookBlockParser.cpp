/*
 * Hands a part of a file to a Python script and collects the "name=value" lines it prints into a
 * map. A non-zero exit status becomes an exception before any output is parsed.
 */
#include "LookBlockParser.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/ExternalProgram.h"

namespace ClipTests {

std::map<std::string, std::string> parseLookBlock(const std::string& path, uint64_t offset, int64_t length) {
  std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/lookblock/parse_look_block.py";
  std::vector<std::string> command = {TestSupport::pythonInterpreter(), script, path, std::to_string(offset)};
  if (length >= 0) command.push_back(std::to_string(length));
  std::string output;
  if (TestSupport::runProgram(command, &output) != 0) throw std::runtime_error("look block rejected: " + path);
  std::map<std::string, std::string> fields;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    auto equals = line.find('=');
    // Splitting at the first equals sign lets a value contain more of them. Lines without one are
    // skipped, and a repeated name keeps its last value.
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

}  // namespace ClipTests
