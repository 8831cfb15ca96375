/*
 * Makes a folder of generated files once per key and finds it again by the key's hash. The
 * generator fills a temporary folder under the same root, which takes the final name only after
 * success.
 */
#include "support/GeneratedFolder.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace TestSupport {

std::string generatedFolder(const std::string& root, const std::string& key,
                            const std::function<bool(const std::string& folder)>& make) {
  fs::create_directories(root);
  char name[32];
  std::snprintf(name, sizeof(name), "set-%016zx", std::hash<std::string>{}(key));
  const fs::path final = fs::path(root) / name;
  if (fs::is_directory(final)) return final.string();
  std::string pattern = (fs::path(root) / ".partial-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder under " + root);
  const fs::path partial = pattern;
  std::error_code error;
  bool made = false;
  try {
    made = make(partial.string());
  } catch (...) {
    fs::remove_all(partial, error);
    throw;
  }
  // The rename can fail because another process has already filled the final folder. The error is
  // not checked here: the partial copy is removed, and the other folder is accepted below.
  if (made) fs::rename(partial, final, error);
  fs::remove_all(partial, error);
  if (!made) throw std::runtime_error("the generator for " + final.string() + " failed");
  if (!fs::is_directory(final)) throw std::runtime_error("cannot keep generated files in " + final.string());
  return final.string();
}

}  // namespace TestSupport
