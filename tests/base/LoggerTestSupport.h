#pragma once

#include "base/BasicLogger.h"

#include <gtest/gtest.h>

#include <string>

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
