#pragma once

#include <string>

class ErrorValue;

namespace sefra {

// Reading shader files and expanding their #include "name" directives. Names
// are taken relative to the current working folder ("%s/%s").
class ShaderSource {
 public:
  // More expansions than this in one text (as a file that includes itself
  // makes) are refused.
  static constexpr int kMaxIncludes = 64;

  // An empty name gives an empty text.
  static ErrorValue readFile(const std::string& name, std::string& text);
  // Replaces each directive by the file's text, again from the start, so
  // included text may include further files.
  static ErrorValue expandIncludes(std::string& text);
};

}  // namespace sefra
