#pragma once

#include "base/BasicLogger.h"
#include "base/BasicLoggerOutput.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// An output that keeps every line it is given (level and text) and counts
// the rotation hook's calls.
class RecordingOutput : public BasicLoggerOutput {
 public:
  RecordingOutput() : BasicLoggerOutput("recording") {}
  void write(const char* text) override {
    std::lock_guard<std::mutex> guard(lock);
    pending += text;
    if (!pending.empty() && pending.back() == '\n') {
      lines.push_back(pending);
      pending.clear();
    }
  }
  void beforeWrite(const char*) override { ++beforeWriteCalls; }

  std::vector<std::string> lines;
  int beforeWriteCalls = 0;

 private:
  std::mutex lock;
  std::string pending;
};

// Every logger test starts and ends without a process logger.
class LoggerTest : public testing::Test {
 protected:
  void SetUp() override { BasicLogger::release(); }
  void TearDown() override { BasicLogger::release(); }
};

// The text of a line after its time stamp ("YYYY.MM.DD hh:mm:ss").
inline std::string afterTimeStamp(const std::string& line) {
  return line.size() > 19 ? line.substr(19) : std::string();
}
