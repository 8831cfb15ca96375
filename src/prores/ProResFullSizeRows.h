#pragma once

#include <cstdint>

// The row transform of each of the 8 rows of a full-size block: its matrix
// [n][k] (the row's scale) and its rounder, for the vector routines. Built
// before main (in ProResTransform.cpp), so that the routines read it without
// a check on every call.
struct ProResFullSizeRows {
  alignas(32) int16_t matrix[8][8][8];
  int32_t rounder[8];
};
extern const ProResFullSizeRows kProResFullSizeRows;
