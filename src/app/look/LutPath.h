#pragma once

#include <string>

namespace LMR {

// The parts of a LUT file's path the look takes: the file name (after the
// last '/' or '\') and its extension from the last dot, as written.
class LutPath {
 public:
  static std::string fileName(const std::string& path);
  // Empty when the file name has no dot.
  static std::string extension(const std::string& path);
};

}  // namespace LMR
