#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/SequenceMap.h"

// The input is a list of file names, one a line, fed into a sequence map. Runs
// found must lie inside their names, and collecting gives at most one record
// per name and offset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::string current;
  for (size_t i = 0; i < size && names.size() < 256; ++i) {
    if (data[i] == '\n') {
      names.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  names.push_back(current);
  SequenceMap map;
  for (size_t i = 0; i < names.size(); ++i) {
    SequenceFrameInfo a{-1, 0, 0}, b{-1, 0, 0};
    const std::string& other = names[(i + 1) % names.size()];
    if (matchSequenceFileNames(names[i], other, a, b) && a.offset >= 0) {
      if (a.offset + a.length > static_cast<int>(names[i].size()) || b.offset + b.length > static_cast<int>(other.size()))
        __builtin_trap();
    }
    addFileToSequenceMap(map, std::string(1, static_cast<char>('a' + i % 3)), names[i]);
  }
  for (int style = 0; style < 3; ++style) {
    std::vector<SequenceDisplayEntry> entries;
    collectSequences(map, entries, style);
    if (entries.size() > names.size() * 2) __builtin_trap();
  }
  return 0;
}
