#pragma once
// Counts how often the program opens one file, whatever layer opens it: the
// test program's own open and fopen stand in front of the C library's and
// forward to it.
#include <string>

namespace ClipTests {

class FileOpenCounter {
 public:
  // Counts the opens of path (as the program names it) from now on.
  explicit FileOpenCounter(const std::string& path);
  ~FileOpenCounter();
  FileOpenCounter(const FileOpenCounter&) = delete;
  FileOpenCounter& operator=(const FileOpenCounter&) = delete;

  int count() const;
};

}  // namespace ClipTests
