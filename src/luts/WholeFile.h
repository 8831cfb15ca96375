#pragma once

#include <cstdint>
#include <string>

class ErrorValue;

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
  // The file's size, learnt without reading it, when it is larger than
  // maxBytes; -1 when it is not or the size cannot be learnt, which the
  // reader then reports.
  static int64_t sizeAbove(const std::string& path, int64_t maxBytes);
  // The refusal of a file of size bytes where a file of its format (".cube",
  // "camera look") holds at most maxBytes.
  static ErrorValue tooLarge(const std::string& path, int64_t size, int64_t maxBytes, const char* format);
};
