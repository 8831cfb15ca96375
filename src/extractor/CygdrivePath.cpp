/*
 * Rewrites a Cygwin drive path to drive-letter form: "/cygdrive/d/clips" has its letter at index
 * 10 and a slash at 11, loses ten characters to become "d/clips", and its first slash becomes
 * ":/".
 */
#include "extractor/CygdrivePath.h"

#include <cctype>

namespace {

constexpr const char* kPrefix = "/cygdrive/";
constexpr size_t kDriveIndex = 10;

}  // namespace

std::string normalizeCygdrivePath(const std::string& path) {
  if (path.size() < kDriveIndex + 2) return path;
  const size_t prefix = path.find(kPrefix);
  if (prefix == std::string::npos || !std::isalpha(static_cast<unsigned char>(path[kDriveIndex])) ||
      path[kDriveIndex + 1] != '/')
    return path;
  std::string result = path;
  result.erase(prefix, kDriveIndex);
  const size_t slash = result.find('/');
  if (slash != std::string::npos) result.replace(slash, 1, ":/");
  return result;
}
