#pragma once

// The element types of the LUT family, for explicit instantiation in every
// source that defines KLlut members.
#define KLLUT_FOR_EACH_TYPE(X) \
  X(unsigned char)             \
  X(unsigned short)            \
  X(unsigned int)              \
  X(float)                     \
  X(double)
