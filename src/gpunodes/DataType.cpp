/*
 * Translates between the numeric type of a node port and its display name. Two tables serve both
 * directions: name() indexes them and the string constructor searches them, so a table's order
 * must follow its enum. Numbers passed to the other constructor are stored unchecked, and name()
 * answers with a fallback text for those it cannot look up.
 */
#include "gpunodes/DataType.h"

#include <iterator>
#include <ostream>

namespace sefra {

namespace {

// Kinds 0 .. 7 by kind, then the value kinds 1 .. 9; parsing tries them in
// this order.
constexpr const char* kKindNames[] = {"Image",
                                      "Single precision floating point image",
                                      "Double precision floating point image",
                                      "Half precision floating point image",
                                      "Texture",
                                      "CUDA",
                                      "CUDA Image",
                                      "Half precision floating point CUDA image"};
// Entry i belongs to value kind i + 1, because 0 is NoValue; "histogram" at index 7 is kind 8.
constexpr const char* kValueNames[] = {"boolean",    "double",           "vector of doubles",
                                       "vector of pair of doubles", "data table", "large vector of U8",
                                       "large vector of U16", "histogram", "named any"};
constexpr int32_t kNamedKinds = static_cast<int32_t>(std::size(kKindNames));
constexpr int32_t kNamedValueKinds = static_cast<int32_t>(std::size(kValueNames));

}  // namespace

DataType::DataType(int32_t kind, int32_t valueKind) : kindValue(kind), valueKindValue(valueKind) {}

DataType::DataType(const std::string& displayName) : kindValue(Invalid), valueKindValue(NoValue) {
  for (int32_t kind = 0; kind < kNamedKinds; ++kind) {
    // The comparison is exact, including case. The sub-kind stays NoValue, which equality with a
    // type built from the kind alone depends on.
    if (displayName == kKindNames[kind]) {
      kindValue = kind;
      return;
    }
  }
  for (int32_t value = 1; value <= kNamedValueKinds; ++value) {
    if (displayName == kValueNames[value - 1]) {
      // Both numbers are needed here: "double" becomes kind 11 with value kind 2.
      kindValue = Value;
      valueKindValue = value;
      return;
    }
  }
}

DataType::~DataType() = default;

std::string DataType::name() const {
  // The table ends at kind 7, so the OpenCL kinds 8 to 10 fall through to "unknown type", and
  // parsing that text gives Invalid rather than the original kind.
  if (kindValue >= 0 && kindValue < kNamedKinds) return kKindNames[kindValue];
  if (kindValue == Invalid) return "invalid type";
  if (kindValue == Value) {
    if (valueKindValue == NoValue) return "Invald type";
    if (valueKindValue >= 1 && valueKindValue <= kNamedValueKinds) return kValueNames[valueKindValue - 1];
  }
  return "unknown type";
}

std::ostream& operator<<(std::ostream& out, const DataType& type) { return out << type.name(); }

}  // namespace sefra
