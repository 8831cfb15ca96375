#pragma once

#include <cstdint>
#include <string>

namespace Tobel {

// Colours of interest: a run of consecutive colour planes.
struct COI {
  int32_t first = 0;
  int32_t count = 0;

  // "[first:count]"
  std::string toString() const;
};

}  // namespace Tobel
