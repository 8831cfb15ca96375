/*
 * Checks which log levels still reach stdout after the console has been narrowed to problems.
 */
#include "base/ConsoleLogging.h"

#include "base/BasicLogger.h"
#include "base/LogFrontEnds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program's console shows errors and warnings only.
TEST(ConsoleLogging, OnlyProblemsReachTheConsole) {
  BasicLogger::release();
  showOnlyProblemsOnConsole();
  testing::internal::CaptureStdout();
  logError("broken");
  logWarning("odd");
  logMessage("fyi");
  logDebug("trace");
  const std::string console = testing::internal::GetCapturedStdout();
  // Drops the process logger with its narrowed console, so that tests running later in this
  // process start from a new one.
  BasicLogger::release();

  EXPECT_NE(console.find("] ERR: broken\n"), std::string::npos) << console;
  EXPECT_NE(console.find("] WAR: odd\n"), std::string::npos) << console;
  EXPECT_EQ(console.find("fyi"), std::string::npos) << console;
  EXPECT_EQ(console.find("trace"), std::string::npos) << console;
}

}  // namespace
