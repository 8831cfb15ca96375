#pragma once

#include <cstdint>

namespace Kmc {

// The library's version numbers and its version text.
struct LibraryVersion {
  LibraryVersion();
  ~LibraryVersion();
  LibraryVersion(const LibraryVersion&) = delete;
  LibraryVersion& operator=(const LibraryVersion&) = delete;

  // Frees the version text; it is null afterwards.
  void releaseText();

  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
  const char* suffix = "";
  // "major.minor.patch" "b" suffix, the source revision and the build site.
  char* text = nullptr;
};

}  // namespace Kmc
