#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Points HOME at a folder of the benchmark's own, removed at exit, so the
// application's settings file never lands in the user's real home.
inline void useBenchHome() {
  struct Home {
    Home() {
      std::string pattern = (std::filesystem::temp_directory_path() / "lumora-bench-home-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return;
      path = pattern;
      setenv("HOME", path.c_str(), 1);
    }
    ~Home() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static Home home;
}

}  // namespace
