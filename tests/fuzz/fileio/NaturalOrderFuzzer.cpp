#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/SequenceList.h"

// The input is a list of file names, one a line. The order must be a strict
// weak order, and grouping must put every name in exactly one group.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::string current;
  for (size_t i = 0; i < size && names.size() < 64; ++i) {
    if (data[i] == '\n') {
      names.push_back("/f/" + current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  names.push_back("/f/" + current);
  for (const std::string& a : names) {
    if (naturalFileNameLess(a, a)) __builtin_trap();
    for (const std::string& b : names) {
      const bool ab = naturalFileNameLess(a, b), ba = naturalFileNameLess(b, a);
      if (ab && ba) __builtin_trap();
      if (!ab && !ba && a != b) __builtin_trap();
    }
  }
  std::sort(names.begin(), names.end(), naturalFileNameLess);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  size_t grouped = 0;
  for (const auto& group : groupSequenceFiles(names)) {
    if (group.empty()) __builtin_trap();
    grouped += group.size();
  }
  if (grouped != names.size()) __builtin_trap();
  return 0;
}
