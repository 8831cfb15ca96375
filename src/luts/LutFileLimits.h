#pragma once

#include <algorithm>
#include <cstdint>

#include "luts/WholeFile.h"

// The largest file each LUT format can hold, so that a reader refuses a
// larger one before reading a byte of it. A text file holds its lattice
// lines and a margin of other lines (titles, comments, keywords, an input
// grid), none longer than the longest line the readers take; a binary file
// holds its table and nothing after it.
namespace LutFileLimits {

// The Lustre reader's line buffer: 254 characters and the line feed.
constexpr int64_t kLongestLine = 255;
constexpr int64_t kOtherLines = 1024;

constexpr int64_t largestTextFile(int64_t points, int64_t longestLine = kLongestLine) {
  return std::min((points + kOtherLines) * longestLine, WholeFile::kMaxBytes);
}

// .cube files hold 33 points per axis, one point a line.
constexpr int kCubeMesh = 33;
constexpr int64_t kLargestCubeFile = largestTextFile(int64_t{kCubeMesh} * kCubeMesh * kCubeMesh);

// Lustre mesh files hold up to 513 points per axis, one point a line.
constexpr int kLargestLustreMesh = 513;
constexpr int64_t largestLustreFile(int mesh) { return largestTextFile(int64_t{mesh} * mesh * mesh); }

// 1D LUTs index codes of up to 16 bits, one entry a line of up to the
// line buffer of the 1D text reader.
constexpr int64_t kLargest1dDepth = 65536;
constexpr int64_t kLongest1dLine = 2048;
constexpr int64_t largest1dTextFile(int64_t depth) { return largestTextFile(depth, kLongest1dLine); }

constexpr int64_t binaryTableBytes(int64_t entries, int64_t entryBytes) {
  return std::min(entries * entryBytes, WholeFile::kMaxBytes);
}

}  // namespace LutFileLimits
