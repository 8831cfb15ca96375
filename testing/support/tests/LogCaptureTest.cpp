/*
 * Checks the two helpers that let a test read what was logged: an output that records a logger's
 * messages, and a scoped capture of the process-wide logger.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/BasicLogger.h"
#include "support/LogCapture.h"
#include "support/RecordingOutput.h"

TEST(RecordingOutput, OneEntryPerLoggedMessage) {
  BasicLogger logger;
  TestSupport::RecordingOutput out;
  logger.addOutput(&out);
  logger.error("first\nsecond line");
  // The message is a format, so %% comes out as a single %.
  logger.message("50%% done");
  ASSERT_EQ(out.entries().size(), 2u);
  EXPECT_EQ(out.entries()[0].substr(19), " ERR: first\nsecond line\n");
  EXPECT_EQ(out.entries()[1].substr(19), " MSG: 50% done\n");
  EXPECT_EQ(out.beforeWriteCalls(), 2);
  EXPECT_EQ(out.text(), out.entries()[0] + out.entries()[1]);
  EXPECT_TRUE(out.contains("second line\n"));
  EXPECT_EQ(out.count("ERR: "), 1);
  EXPECT_EQ(out.count(":"), 2);
  out.clear();
  EXPECT_TRUE(out.entries().empty());
  EXPECT_EQ(out.text(), "");
}

TEST(LogCapture, TakesTheProcessLoggersLinesWithTheConsoleSilenced) {
  testing::internal::CaptureStdout();
  {
    TestSupport::LogCapture log;
    BasicLogger::instance()->warning("captured %d", 1);
    EXPECT_EQ(log.count("WAR: captured 1"), 1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // The log capture ended with its scope, so the console hears the logger again; reading the
  // earlier stdout capture closed it, hence a fresh one.
  testing::internal::CaptureStdout();
  BasicLogger::instance()->message("after the capture");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("MSG: after the capture"), std::string::npos);
}
