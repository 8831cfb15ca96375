#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/BasicLoggerOutput.h"

namespace TestSupport {

// A logger output that keeps every entry it is given (time stamp, level tag,
// text and line feed; multi-line messages stay one entry) and counts the
// rotation hook's calls. It is attached to no logger: see LogCapture for one
// on the process logger.
class RecordingOutput : public BasicLoggerOutput {
 public:
  RecordingOutput();

  void beforeWrite(const char* text) override;
  void write(const char* text) override;

  std::vector<std::string> entries() const;
  // Everything written, in order.
  std::string text() const;
  bool contains(const std::string& part) const;
  // Entries that contain the given part.
  int count(const std::string& part) const;
  int beforeWriteCalls() const;
  void clear();

 private:
  mutable std::mutex lock;
  std::vector<std::string> captured;
  int hookCalls = 0;
};

}  // namespace TestSupport
