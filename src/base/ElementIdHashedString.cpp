#include "base/ElementIdHashedString.h"

namespace {

// djb2 continued over text from start: h = h * 33 + c, each byte taken as a
// signed 8-bit value, wrapping in 32 bits.
uint32_t hashText(const std::string& text, uint32_t start) {
  uint32_t hash = start;
  for (char c : text) {
    hash = hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  }
  return hash;
}

constexpr uint32_t kHashStart = 5381;

}  // namespace

ElementIdHashedString::ElementIdHashedString(const std::string& first, const std::string& second)
    : hashValue(hashText(second, hashText(first, kHashStart))),
      firstPart(first),
      secondPart(second) {}

ElementIdHashedString::~ElementIdHashedString() = default;

std::string ElementIdHashedString::toString() const {
  return "ElementID(" + firstPart + ":" + secondPart + ")";
}
