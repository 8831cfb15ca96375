/*
 * The constructor makes the folder and the destructor removes it; in between, file builds paths
 * inside it and entries lists it, while the static read and write take whole paths and need no
 * instance.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    // On failure the name stays empty, which keeps the destructor from removing anything.
    if (made != nullptr) folder = made;
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    // Takes the error of a failed removal, as an exception leaving a destructor would end the
    // process.
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  const std::string& path() const { return folder; }
  std::string file(const std::string& name) const { return folder + "/" + name; }

  // The names of the entries in the folder.
  std::set<std::string> entries() const {
    // A set gives a sorted result whatever order the directory is read in, so tests can compare it
    // directly.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

 private:
  std::string folder;
};
