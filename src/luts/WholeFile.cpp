/*
 * Reads a file into a string in one go, measuring it first by seeking to its end and giving each
 * failing step its own result code. The size test sits between measuring and allocating, so a
 * refused file costs no memory for its content. A separate path asks the file system for the size
 * alone and words the refusal.
 */
#include "luts/WholeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/ErrorValue.h"

WholeFile::Result WholeFile::load(const std::string& path, bool binary, std::string& content, int64_t& length,
                                  int64_t maxBytes) {
  length = 0;
  std::ifstream file(path, binary ? std::ios::in | std::ios::binary : std::ios::in);
  if (!file.is_open()) return CannotOpen;
  file.seekg(0, std::ios::end);
  if (!file.good()) return SeekFailed;
  length = static_cast<int64_t>(file.tellg());
  file.seekg(0, std::ios::beg);
  if (!file.good()) return RewindFailed;
  // A failed tellg yields -1, caught by the first test; kMaxBytes still caps a caller's larger
  // maxBytes.
  if (length < 0 || length > std::min(maxBytes, kMaxBytes)) return TooLarge;
  content.assign(static_cast<size_t>(length), '\0');
  file.read(content.data(), length);
  if (file.bad()) return ReadFailed;
  // Text mode can deliver fewer characters than length where line ends are translated, so the
  // string is cut to the count really read.
  content.resize(static_cast<size_t>(file.gcount()));
  return Loaded;
}

int64_t WholeFile::sizeAbove(const std::string& path, int64_t maxBytes) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // A negative limit counts as 0, because the cast to unsigned would turn it into a huge one.
  if (error || size <= static_cast<uintmax_t>(std::max<int64_t>(maxBytes, 0))) return -1;
  return static_cast<int64_t>(std::min<uintmax_t>(size, INT64_MAX));
}

ErrorValue WholeFile::tooLarge(const std::string& path, int64_t size, int64_t maxBytes, const char* format) {
  return ErrorValue("File \"%s\" is too large: %lld bytes, where a %s file holds at most %lld.", path.c_str(),
                    static_cast<long long>(size), format, static_cast<long long>(maxBytes));
}
