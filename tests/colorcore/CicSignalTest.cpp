/*
 * Follows an error from the throw to the caller. A CicSignal carries code, position and message;
 * cicGuard turns whatever an operation throws into one report and a return code, and cicAttempt
 * turns a signal into an ErrorValue. Reports go through a single callback shared by the process,
 * so a test that replaces it must put the former one back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ReportCapture.h"
#include "colorcore/errors/cicAttempt.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

namespace {

TEST(CicSignal, KeepsCodePositionAndMessage) {
  CicSignal s(3, CIC_WHERE("cicVestaToneMapCurve", 58), "Illegal value for black gamma");
  EXPECT_EQ(s.code(), 3);
  // The position is built from the two macro arguments, not from the place where the macro stands.
  EXPECT_STREQ(s.where(), "../../src/cicVestaToneMapCurve.cpp:58 ERROR");
  EXPECT_STREQ(s.message(), "Illegal value for black gamma");

  CicSignal built(4, "here", std::string("Unknown parameter ") + std::to_string(1234));
  EXPECT_STREQ(built.message(), "Unknown parameter 1234");

  CicSignal empty;
  EXPECT_EQ(empty.code(), 999);
  EXPECT_EQ(empty.where(), nullptr);
  // The message is an empty string and not null, unlike the position.
  EXPECT_EQ(std::string(empty.message()), "");
}

TEST(CicSignal, LongMessagesAreCutAndTerminated) {
  // 1023 characters fit whole, 1024 lose one. Both constructors must cut at the same length.
  for (size_t length : {1023u, 1024u, 5000u}) {
    std::string text(length, 'x');
    CicSignal fromText(3, "w", text);
    CicSignal fromChars(3, "w", text.c_str());
    EXPECT_EQ(std::strlen(fromText.message()), 1023u) << length;
    EXPECT_EQ(std::strlen(fromChars.message()), 1023u) << length;
  }
}

TEST(CicReport, FirstCallbackIsTheDefaultWriterAndNullDropsReports) {
  // The setter returns the callback it replaces. The test expects the default one here, so earlier
  // tests must have restored it.
  CicReportCallback initial = cicSetReportCallback(nullptr);
  EXPECT_EQ(initial, &cicDefaultReport);
  // Nothing to observe but that it neither crashes nor prints.
  cicReport("w", "dropped %d", 1);
  // Returns the null installed above and at the same time restores the default writer.
  EXPECT_EQ(cicSetReportCallback(initial), nullptr);
}

TEST(CicReport, DefaultWriterPrintsPositionThenMessage) {
  testing::internal::CaptureStderr();
  cicReport("pos:1 ERROR", "parameter value %f for id %d out of range [%f, %f]", 5000.0, 1001,
            50.0, 3200.0);
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text,
            "pos:1 ERROR: parameter value 5000.000000 for id 1001 out of range [50.000000, "
            "3200.000000]\n");
}

// The pattern of every public operation of a core.
TEST(CicGuard, TurnsEveryFailureIntoOneReportAndACode) {
  ReportCapture capture;
  const char* where = "op:7 ERROR";

  EXPECT_EQ(cicGuard(where, [] {}), 0);
  // An int result passes through as the code, while an operation without a result counts as 0.
  EXPECT_EQ(cicGuard(where, [] { return 7; }), 7);
  EXPECT_TRUE(ReportCapture::lines().empty());

  // A message with '%' (a path) is printed verbatim.
  EXPECT_EQ(cicGuard(where, [] { throw CicSignal(999, "reader:3 ERROR", "Error opening file /x/%s%n"); }), 999);
  EXPECT_EQ(cicGuard(where, [] { throw std::runtime_error("bad alloc-ish"); }), 999);
  // AsUnknown drops the what() text, so this failure reads like the thrown int below.
  EXPECT_EQ(cicGuard(where, [] { throw std::runtime_error("x"); }, CicStdClause::AsUnknown), 999);
  EXPECT_EQ(cicGuard(where, [] { throw 42; }), 999);
  ASSERT_EQ(ReportCapture::lines().size(), 4u);
  // A signal brings its own position, which replaces the one given to the guard.
  EXPECT_EQ(ReportCapture::lines()[0], "reader:3 ERROR: Error opening file /x/%s%n");
  EXPECT_EQ(ReportCapture::lines()[1],
            "op:7 ERROR: unexpected error from standard library: bad alloc-ish");
  EXPECT_EQ(ReportCapture::lines()[2], "op:7 ERROR: unknown error");
  EXPECT_EQ(ReportCapture::lines()[3], "op:7 ERROR: unknown error");
}

TEST(CicGuard, WithoutCallbackStillReturnsTheCode) {
  CicReportCallback previous = cicSetReportCallback(nullptr);
  testing::internal::CaptureStderr();
  int code = cicGuard("w", [] { throw CicSignal(15, "w", "Unknown target color space name!"); });
  // Without a callback the report is lost, but the code must still reach the caller.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(code, 15);
  cicSetReportCallback(previous);
}

// Libraries above the core see its signals only as error values.
TEST(CicAttempt, GivesASignalAsAnErrorValueWithItsCodeAndVerbatimMessage) {
  const ErrorValue fine = cicAttempt([] {});
  EXPECT_FALSE(fine.isError);
  EXPECT_EQ(fine.code, 0);

  const ErrorValue failed = cicAttempt([] { throw CicSignal(15, "w", "Error opening file /x/%s%n"); });
  EXPECT_TRUE(failed.isError);
  EXPECT_EQ(failed.code, 15);
  EXPECT_EQ(failed.message, "Error opening file /x/%s%n");

  // Only CicSignal becomes a value; other exceptions pass through to the caller.
  EXPECT_THROW(cicAttempt([] { throw std::runtime_error("not the core's"); }), std::runtime_error);
}

}  // namespace
