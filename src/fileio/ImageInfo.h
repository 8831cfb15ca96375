#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kova::Trelo {

// What a read operation reports about the image it read; rows of labelled
// values are filled only on request.
struct ImageInfo {
  int32_t type = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitSize = 0;
  std::vector<std::pair<std::string, std::string>> rows;
};

}  // namespace Kova::Trelo
