#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace LMR {

// What a look file says of its look besides the values, the user 3D LUT
// and the note: the look feature (1 for a user LUT found bad) and the LUT
// design data another tool stored under its key. The bytes are shared,
// never changed once read.
struct LookDescription {
  uint16_t lookFeature = 0;
  std::string designKey;
  std::shared_ptr<const std::string> design;

  bool operator==(const LookDescription& other) const {
    const bool sameDesign = design && other.design ? *design == *other.design : !design == !other.design;
    return lookFeature == other.lookFeature && designKey == other.designKey && sameDesign;
  }
};

}  // namespace LMR
