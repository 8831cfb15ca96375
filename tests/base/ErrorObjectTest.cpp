/*
 * Checks the front ends that feed the process logger: ErrorObject with its name prefix, the
 * numbered log functions, trace lines, and the profiling hooks, which leave nothing behind. The
 * fixture swaps the logger's outputs for one recorder, so a call passes through its front end and
 * the logger and arrives as one entry. The tests then compare the text after the time stamp.
 */
#include "base/BasicLogger.h"
#include "base/ErrorObject.h"
#include "base/LogFrontEnds.h"
#include "base/ProfileScope.h"

#include "LoggerTestSupport.h"
#include "ScopedEnvironment.h"
#include "support/RecordingOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using TestSupport::RecordingOutput;

// A process logger whose only output records the lines.
class FrontEndTest : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    // Removes the outputs the logger came with, so that the recorder is the sole receiver.
    BasicLogger::instance()->clearOutputs();
    BasicLogger::instance()->addOutput(&out);
  }
  // Cuts the time stamp and the closing line feed. A missing entry makes at() throw instead of
  // reading past the end.
  std::string text(size_t i) const {
    std::string line = afterTimeStamp(out.entries().at(i));
    return line.substr(0, line.size() - 1);
  }
  RecordingOutput out;
};

class NamedDevice : public ErrorObject {
 public:
  NamedDevice(int kind, const char* name) : ErrorObject(kind, name) {}
};

// Kind 0 adds no prefix, kind 1 adds DEVICE:: and an unknown kind such as 7 adds UNKNOWN::. The
// dummy has an empty name, so its line begins with the bare "::".
TEST_F(FrontEndTest, ErrorObjectLinesCarryKindPrefixAndName) {
  NamedDevice plain(0, "CDPX");
  NamedDevice device(1, "X");
  NamedDevice unknown(7, "X");
  Kova::DummyLogReplacement dummy;
  plain.reportError("read failed at %d", 12);
  device.printWarning("%s", "w");
  unknown.printMessage("m");
  dummy.printDebug("free function");
  ASSERT_EQ(out.entries().size(), 4u);
  EXPECT_EQ(text(0), " ERR: CDPX::read failed at 12");
  EXPECT_EQ(text(1), " WAR: DEVICE::X::w");
  EXPECT_EQ(text(2), " MSG: UNKNOWN::X::m");
  EXPECT_EQ(text(3), " DBG: ::free function");

  std::string prefix;
  device.prefix(prefix);
  EXPECT_EQ(prefix, "DEVICE::X::");
}

// Names and std::string texts must never be used as a format: with "%s" or "%n" in them, that
// would read arguments nobody passed.
TEST_F(FrontEndTest, ErrorObjectLogsNamesAndReadyTextsUnchanged) {
  NamedDevice percent(0, "100%s%n");
  percent.reportError("x");
  percent.printMessage(std::string("50% %s %n done"));
  percent.setName("Renamed");
  percent.printWarning(std::string("ok"));
  ASSERT_EQ(out.entries().size(), 3u);
  EXPECT_EQ(text(0), " ERR: 100%s%n::x");
  EXPECT_EQ(text(1), " MSG: 100%s%n::50% %s %n done");
  EXPECT_EQ(text(2), " WAR: Renamed::ok");
}

TEST_F(FrontEndTest, ErrorObjectFollowsTheLoggersSwitches) {
  BasicLogger::instance()->setErrorEnabled(false);
  NamedDevice(0, "Dev").reportError("dropped");
  EXPECT_TRUE(out.entries().empty());
}

// The number of a front-end line "[n] ...".
long numberOf(const std::string& text) {
  // Skips the level tag and reads the number in brackets; n stays -1 when the text doesn't match.
  long n = -1;
  std::sscanf(text.c_str(), " %*s [%ld]", &n);
  return n;
}

// The counter outlives single tests, so its start is unknown and the expected numbers are relative
// to the first line's.
TEST_F(FrontEndTest, NumberedFrontEndsShareOneCounter) {
  EXPECT_FALSE(logError("first %d", 1));
  EXPECT_FALSE(logWarning("second"));
  BasicLogger::instance()->setErrorEnabled(false);
  EXPECT_FALSE(logError("dropped"));
  BasicLogger::instance()->setErrorEnabled(true);
  EXPECT_FALSE(logMessage("third"));
  EXPECT_FALSE(logDebug("%s", "fourth"));

  ASSERT_EQ(out.entries().size(), 4u);
  long n = numberOf(text(0));
  ASSERT_GE(n, 0);
  EXPECT_EQ(text(0), " ERR: [" + std::to_string(n) + "] ERR: first 1");
  EXPECT_EQ(text(1), " WAR: [" + std::to_string(n + 1) + "] WAR: second");
  // The switched-off error still took number n + 2.
  EXPECT_EQ(text(2), " MSG: [" + std::to_string(n + 3) + "] MSG: third");
  EXPECT_EQ(text(3), " DBG: [" + std::to_string(n + 4) + "] DBG: fourth");
}

TEST_F(FrontEndTest, FrontEndsCutAt2047AndTraceOnlyAtTheLineLength) {
  // The line length has to come from a new logger, so the old one is released before the variable
  // is set. The new logger lacks the recorder that SetUp() attached, so it is added again.
  BasicLogger::release();
  ScopedEnvironment env;
  env.set("KOVA_LOGGER_LINELEN", "4096");
  BasicLogger::instance()->clearOutputs();
  BasicLogger::instance()->addOutput(&out);

  const std::string big(5000, 'z');
  logMessage("%s", big.c_str());
  EXPECT_FALSE(logTrace("%s", big.c_str()));
  ASSERT_EQ(out.entries().size(), 2u);
  std::string numbered = text(0);
  // The 5 is the length of "MSG: "; the 2047 characters are the text alone.
  EXPECT_EQ(numbered.substr(numbered.find("MSG: z")).size(), 5 + 2047u);
  // The trace tag counts toward the line length: 4096 allows 4095 characters, and "TRACE: " uses 7
  // of them.
  EXPECT_EQ(text(1), " DBG: TRACE: " + big.substr(0, 4095 - 7));
}

TEST_F(FrontEndTest, TraceAtTheDefaultLineLength) {
  logTrace("%s", std::string(5000, 't').c_str());
  ASSERT_EQ(out.entries().size(), 1u);
  EXPECT_EQ(text(0), " DBG: TRACE: " + std::string(511 - 7, 't'));
}

TEST_F(FrontEndTest, NullFormatsGiveLinesWithEmptyText) {
  NamedDevice device(0, "Dev");
  device.reportError(static_cast<const char*>(nullptr));
  logWarning(nullptr);
  logTrace(nullptr);
  BasicLogger::instance()->message(nullptr);
  ASSERT_EQ(out.entries().size(), 4u);
  EXPECT_EQ(text(0), " ERR: Dev::");
  EXPECT_EQ(text(1).substr(text(1).find(']')), "] WAR: ");
  EXPECT_EQ(text(2), " DBG: TRACE: ");
  EXPECT_EQ(text(3), " MSG: ");
}

TEST(ProfileScope, HooksRecordNothing) {
  ProfileScope scope;
  // A value other than -1, so the check below proves that begin overwrites the handle.
  scope.handle = 42;
  profileScopeBegin(scope, 0xFF00FF00u, "UI Drawing %d", 1);
  EXPECT_EQ(scope.handle, -1);
  profileMark(scope, 0, "%s", std::string(5000, 'x').c_str());
  profileMark(scope, 0, nullptr);
  noOp(scope);
  profileScopeEnd(scope);
  EXPECT_EQ(scope.handle, -1);
}

}  // namespace
