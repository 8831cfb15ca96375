#pragma once

#include <cstdint>
#include <string>

// Loads a whole file into memory before any parsing, so that every LUT reader
// works on bytes that are known to be there.
class WholeFile {
 public:
  enum Result { Loaded, CannotOpen, SeekFailed, RewindFailed, TooLarge, ReadFailed };

  // Files above this size are refused: their length must fit a signed 32-bit count.
  static constexpr int64_t kMaxBytes = INT32_MAX;

  // Fills content with the file's bytes (an empty file gives Loaded and an empty
  // content). length is the file's size as measured before reading; a file
  // larger than maxBytes gives TooLarge without being read.
  static Result load(const std::string& path, bool binary, std::string& content, int64_t& length,
                     int64_t maxBytes = kMaxBytes);
};
