#pragma once

#include <string>

namespace sefra {

// A number as GLSL source text, the same in every locale: a whole value as
// its digits and ".0" (2.0, -3.0, 100000000000.0), any other value with six
// decimals as "%f" writes it. Infinities and NaN, which GLSL cannot spell,
// become the largest finite float of their sign (NaN positive).
std::string glslNumber(double value);

}  // namespace sefra
