#pragma once

// The printf form of one element, shared by the text writers of matrices and
// vectors. Included by the library's sources only.

#include <cstdio>
#include <type_traits>

#include "tobel/ElementConversion.h"

namespace Tobel::detail {

// The default conversion of an element. Bytes are written as numbers: as
// characters, 0, tabs, line ends and blanks would not survive a text file.
template <class T>
const char* printConversion() {
  if constexpr (std::is_same_v<T, unsigned char>)
    return "%hhu";
  else if constexpr (std::is_same_v<T, signed char>)
    return "%hhd";
  else if constexpr (std::is_same_v<T, short>)
    return "%hd";
  else if constexpr (std::is_same_v<T, unsigned short>)
    return "%hu";
  else if constexpr (std::is_same_v<T, int>)
    return "%d";
  else if constexpr (std::is_same_v<T, unsigned int>)
    return "%u";
  else if constexpr (std::is_same_v<T, long long>)
    return "%lld";
  else if constexpr (std::is_same_v<T, unsigned long long>)
    return "%llu";
  else
    return "%f";
}

// Elements narrower than int are passed as int, floating ones as double.
template <class T>
int printElement(FILE* out, const char* format, T value) {
  if constexpr (isFloating<T>)
    return std::fprintf(out, format, toDouble(value));
  else if constexpr (sizeof(T) < sizeof(int))
    return std::fprintf(out, format, static_cast<int>(value));
  else
    return std::fprintf(out, format, value);
}

}  // namespace Tobel::detail
