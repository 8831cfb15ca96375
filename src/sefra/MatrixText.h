#pragma once

#include <string>

class ErrorValue;

namespace sefra {

// The text form of a 3x3 matrix: three rows of three numbers separated by
// single blanks (leading blanks allowed), rows ending at line feeds or, in a
// text without line feeds, at "|". Numbers follow strtod; NaN becomes the
// largest float and values beyond the float range are held at its limits.
class MatrixText {
 public:
  // Fills values only when the whole text is well formed.
  static ErrorValue parse(const std::string& text, float (&values)[9]);
};

}  // namespace sefra
