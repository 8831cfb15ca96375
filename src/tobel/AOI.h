#pragma once

#include <cstdint>
#include <string>

namespace Tobel {

// Area of interest: first line, lines, first column, columns.
struct AOI {
  int32_t y = 0;
  int32_t dy = 0;
  int32_t x = 0;
  int32_t dx = 0;

  // "[y:dy][x:dx]"
  std::string toString() const;
  bool operator==(const AOI&) const = default;
};

}  // namespace Tobel
