#pragma once

#include <cstdint>
#include <string>

class ErrorValue;

namespace sefra {

// The declaration of a message or parameter a node understands: its name, the
// kind of value it carries and the default value as text. Definitions are
// ordered and looked up by name alone.
class NodeMessageDefinition {
 public:
  enum Type : int32_t {
    Int = 0,
    Double = 1,
    Bool = 2,
    String = 3,
    LumaLu = 4,
    Lut16Int = 5,
    Custom = 100  // the kind of temporary definitions used as look-up keys
  };

  NodeMessageDefinition(std::string name, int32_t type, std::string defaultText);
  NodeMessageDefinition(const NodeMessageDefinition&) = default;
  NodeMessageDefinition& operator=(const NodeMessageDefinition&) = default;
  virtual ~NodeMessageDefinition();

  // A key that finds the definition of that name.
  static NodeMessageDefinition key(const std::string& name);

  // The default text converted to the getter's type, stored through the
  // pointer when one is given; an error when the kind is another one.
  ErrorValue getInt(int* value = nullptr) const;
  ErrorValue getDouble(double* value = nullptr) const;
  ErrorValue getBool(bool* value = nullptr) const;
  ErrorValue getString(std::string* value = nullptr) const;

  bool operator<(const NodeMessageDefinition& other) const { return name < other.name; }

  std::string name;
  int32_t type;
  std::string defaultText;
};

// "int", "double", "bool", "string", "lumalu", "lut16int", "custom" or
// "unknown".
const char* messageTypeName(int32_t type);

}  // namespace sefra
