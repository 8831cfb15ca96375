#pragma once

#include <string>

namespace LMR {

// The user 3D LUT's name as the look file stores it: with its terminating
// zero within the field's 64 bytes. A longer name keeps a ".lut" or ".cube"
// extension and is cut at a UTF-8 character boundary.
class LutFileName {
 public:
  static constexpr size_t kFieldBytes = 64;

  static bool fits(const std::string& name) { return name.size() + 1 <= kFieldBytes; }
  static std::string shortened(const std::string& name);
};

}  // namespace LMR
