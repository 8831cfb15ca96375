/*
 * Declares the log output that leaves writing and rotation to a RotatingLogFile.
 */
#pragma once

#include "base/vesta/BasicLoggerOutput.h"

#include <memory>

class RotatingLogFile;

namespace VestaLogging {

// A rotating log file; the name is taken literally.
class BasicLoggerFile : public BasicLoggerOutput {
 public:
  BasicLoggerFile(const char* fileName, bool rotate, int backups, int maxBytes);
  // Defined in the source file, where RotatingLogFile is complete; unique_ptr cannot delete a type
  // that is only declared.
  ~BasicLoggerFile() override;

  void write(const char* text) override;
  void beforeWrite(const char* text) override;

  bool isOpen() const;
  void setRotation(bool rotate, int backups, int maxBytes);
  const std::string& fileName() const;

 private:
  std::unique_ptr<RotatingLogFile> file;
};

}  // namespace VestaLogging
