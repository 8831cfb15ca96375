/*
 * Makes a uniquely named folder, lists its direct entries and deletes the whole tree at the end.
 */
#include "support/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace TestSupport {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so it needs a writable buffer, and pattern holds the
  // real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("Cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  }
  folder = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // With an error_code, a failed removal is reported there instead of being thrown out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::set<std::string> TemporaryFolder::entries() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace TestSupport
