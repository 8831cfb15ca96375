#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A log file opened for appending that, with rotation on, is moved to a
// numbered older file (name001.ext, name002.ext, ...) before a text that would
// make it larger than the size limit is written. Shared by the file outputs of
// both loggers.
class RotatingLogFile {
 public:
  RotatingLogFile(const std::string& fileName, bool rotate, int backups, int maxBytes);
  ~RotatingLogFile();
  RotatingLogFile(const RotatingLogFile&) = delete;
  RotatingLogFile& operator=(const RotatingLogFile&) = delete;

  bool isOpen() const { return stream != nullptr; }
  // Writes and flushes the text; nothing when the file is not open.
  void write(const char* text);
  // Rotates the files when text would make the current file exceed the limit.
  void rotateIfNeeded(const char* text);
  void setRotation(bool rotate, int backups, int maxBytes);

  const std::string& getFileName() const { return fileName; }
  int64_t getSize() const { return size; }

 private:
  void open();
  void rotateFiles();

  std::string fileName;
  bool rotate;
  int backups;
  int maxBytes;
  FILE* stream = nullptr;
  int64_t size = 0;
};
