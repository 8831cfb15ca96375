#pragma once

#include <string>
#include <vector>

#include "base/BasicLoggerOutput.h"

// Collects the process logger's entries while it lives (one string per
// entry, multi-line messages included); the console is silenced meanwhile.
class LogCapture : public BasicLoggerOutput {
 public:
  LogCapture();
  ~LogCapture() override;

  void beforeWrite(const char* text) override;
  void write(const char* text) override;
  // Entries that contain the given part.
  int count(const std::string& part) const;
  const std::vector<std::string>& entries() const { return captured; }
  void clear() { captured.clear(); }

 private:
  std::vector<std::string> captured;
};
