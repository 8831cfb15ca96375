#pragma once

#include "base/BasicLoggerOutput.h"

#include <memory>

class RotatingLogFile;

// The process logger's file output with size-based rotation. A leading '~' in
// the file name stands for the home folder. A file that cannot be opened
// leaves the output silent (isOpen false) without affecting other outputs.
class BasicLoggerFile : public BasicLoggerOutput {
 public:
  BasicLoggerFile(const char* fileName, bool rotate, int backups, int maxBytes);
  ~BasicLoggerFile() override;

  void write(const char* text) override;
  void beforeWrite(const char* text) override;

  bool isOpen() const;
  void setRotation(bool rotate, int backups, int maxBytes);
  // The file name in use (after '~' expansion and rotation).
  const std::string& fileName() const;

 private:
  std::unique_ptr<RotatingLogFile> file;
};
