#pragma once

#include <cstdint>
#include <string>

namespace Tobel {

// Colours, lines and columns of an image.
struct ImgSize {
  int32_t dc = 0;
  int32_t dy = 0;
  int32_t dx = 0;

  // "[colours][columns][lines]": columns before lines.
  std::string toString() const;
};

}  // namespace Tobel
