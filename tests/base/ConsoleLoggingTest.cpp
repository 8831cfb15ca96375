#include "base/ConsoleLogging.h"

#include "base/BasicLogger.h"
#include "base/LogFrontEnds.h"
#include "base/vesta/BasicLoggerOutput.h"
#include "base/vesta/Logging.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program's console shows errors and warnings only; the switches of the
// QuickTime layer's console are tested with its logger.
TEST(ConsoleLogging, OnlyProblemsReachTheConsole) {
  BasicLogger::release();
  showOnlyProblemsOnConsole();
  testing::internal::CaptureStdout();
  logError("broken");
  logWarning("odd");
  logMessage("fyi");
  logDebug("trace");
  const std::string console = testing::internal::GetCapturedStdout();
  BasicLogger::release();
  for (int level = 0; level < VestaLogging::kLevelCount; ++level) VestaLogging::setConsoleLevelEnabled(level, true);

  EXPECT_NE(console.find("] ERR: broken\n"), std::string::npos) << console;
  EXPECT_NE(console.find("] WAR: odd\n"), std::string::npos) << console;
  EXPECT_EQ(console.find("fyi"), std::string::npos) << console;
  EXPECT_EQ(console.find("trace"), std::string::npos) << console;
}

}  // namespace
