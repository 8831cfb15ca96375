#pragma once

// The element types every matrix member is compiled for; X is a macro taking
// one type. Included by the library's sources only.

#include <Imath/half.h>

#define LUMORA_FOR_MATRIX_TYPES(X) \
  X(unsigned char)                 \
  X(signed char)                   \
  X(short)                         \
  X(unsigned short)                \
  X(int)                           \
  X(unsigned int)                  \
  X(float)                         \
  X(double)                        \
  X(Imath::half)                   \
  X(long long)                     \
  X(unsigned long long)
