#pragma once

#include <set>
#include <string>

namespace TestSupport {

// A fresh folder with a unique name under the system's temporary folder,
// removed with its contents on destruction. Throws when it cannot be made, so
// that no test ever writes beside an empty path.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix = "lumora-test");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return folder; }
  // The path of an entry of the folder.
  std::string file(const std::string& name) const { return folder + "/" + name; }
  // The names of the entries in the folder.
  std::set<std::string> entries() const;

 private:
  std::string folder;
};

}  // namespace TestSupport
