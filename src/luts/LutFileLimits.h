#pragma once

#include <algorithm>
#include <cstdint>

#include "luts/WholeFile.h"

// The largest file each LUT text format can hold, so that a reader refuses a
// larger one before reading a byte of it: its lattice lines and a margin of
// other lines (titles, comments, keywords, an input grid), none longer than
// the longest line the readers take.
namespace LutFileLimits {

// The Lustre reader's line buffer: 254 characters and the line feed.
constexpr int64_t kLongestLine = 255;
constexpr int64_t kOtherLines = 1024;

constexpr int64_t largestTextFile(int64_t points) {
  return std::min((points + kOtherLines) * kLongestLine, WholeFile::kMaxBytes);
}

// .cube files hold 33 points per axis, one point a line.
constexpr int kCubeMesh = 33;
constexpr int64_t kLargestCubeFile = largestTextFile(int64_t{kCubeMesh} * kCubeMesh * kCubeMesh);

// Lustre mesh files hold up to 513 points per axis, one point a line.
constexpr int kLargestLustreMesh = 513;
constexpr int64_t largestLustreFile(int mesh) { return largestTextFile(int64_t{mesh} * mesh * mesh); }

}  // namespace LutFileLimits
