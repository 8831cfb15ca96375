/*
 * Turns the default text of a definition into typed values and makes the keys that find
 * definitions by name. Each getter compares the stored kind with its own first and returns an
 * error without writing; on a match it writes only through a non-null pointer, so calling it
 * without one merely checks the kind. NodeParameters runs the getters when a parameter is
 * declared, to get its starting value.
 */
#include "gpunodes/NodeMessageDefinition.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "base/ErrorValue.h"

namespace sefra {

namespace {

// The leading decimal integer of the text, 0 when there is none; values
// beyond the int range are clamped rather than wrapped.
int leadingInt(const std::string& text) {
  // Where long is 64 bits, "3000000000" parses in full and the tests below cut it to INT_MAX;
  // where long is no wider than int, strtol clamps by itself.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

ErrorValue mismatch(const char* declared, int32_t type) {
  return ErrorValue("Message type declared as %s, but used as '%s'", declared, messageTypeName(type));
}

}  // namespace

NodeMessageDefinition::NodeMessageDefinition(std::string name, int32_t type, std::string defaultText)
    : name(std::move(name)), type(type), defaultText(std::move(defaultText)) {}

NodeMessageDefinition::~NodeMessageDefinition() = default;

NodeMessageDefinition NodeMessageDefinition::key(const std::string& name) {
  // The kind and the empty text play no part in a look-up, since operator< compares names only.
  return NodeMessageDefinition(name, Custom, std::string());
}

ErrorValue NodeMessageDefinition::getInt(int* value) const {
  if (type != Int) return mismatch("INT", type);
  if (value) *value = leadingInt(defaultText);
  return ErrorValue();
}

ErrorValue NodeMessageDefinition::getDouble(double* value) const {
  if (type != Double) return mismatch("DOUBLE", type);
  if (value) *value = std::strtod(defaultText.c_str(), nullptr);
  return ErrorValue();
}

ErrorValue NodeMessageDefinition::getBool(bool* value) const {
  if (type != Bool) return mismatch("BOOL", type);
  // "2" gives true; "0" and the word "true" both give false, as the latter has no leading digits.
  if (value) *value = leadingInt(defaultText) != 0;
  return ErrorValue();
}

ErrorValue NodeMessageDefinition::getString(std::string* value) const {
  if (type != String) return mismatch("STRING", type);
  if (value) *value = defaultText;
  return ErrorValue();
}

const char* messageTypeName(int32_t type) {
  switch (type) {
    case NodeMessageDefinition::Int: return "int";
    case NodeMessageDefinition::Double: return "double";
    case NodeMessageDefinition::Bool: return "bool";
    case NodeMessageDefinition::String: return "string";
    case NodeMessageDefinition::LumaLu: return "lumalu";
    case NodeMessageDefinition::Lut16Int: return "lut16int";
    case NodeMessageDefinition::Custom: return "custom";
    default: return "unknown";
  }
}

}  // namespace sefra
