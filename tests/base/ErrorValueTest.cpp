/*
 * Pins how an ErrorValue builds, extends and replaces its message, code and isError flag. The
 * formatted append acts only on a value that is already an error, while the append taking a
 * std::string also works on a success value. Each test uses values of its own, so their order does
 * not matter. The last one carries a value through a throw and a catch by reference.
 */
#include "base/ErrorValue.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace {

TEST(ErrorValue, DefaultIsSuccessAndAppendLeavesItAlone) {
  ErrorValue v;
  v.append("outer %d", 1);
  v.append(42, "outer");
  EXPECT_EQ(v.message, "");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.isError, 0);
}

TEST(ErrorValue, EmptyOrNullFormatIsAnErrorWithEmptyMessage) {
  ErrorValue empty("%s", "");
  ErrorValue null(static_cast<const char*>(nullptr));
  for (const ErrorValue* v : {&empty, &null}) {
    EXPECT_EQ(v->isError, 1);
    EXPECT_EQ(v->message, "");
    EXPECT_EQ(v->code, 0);
  }
  ErrorValue withCode(17, nullptr);
  EXPECT_EQ(withCode.code, 17);
  EXPECT_EQ(withCode.isError, 1);
}

// Each append goes in front of the text so far, joined by a line break and a dash, so the
// outermost context is read first and the root cause last. The code passed with an append replaces
// the older one, here 5 by 9.
TEST(ErrorValue, AppendPutsNewestFirst) {
  ErrorValue v(5, "root %s", "cause");
  v.append("middle");
  v.append(9, "outer %d", 3);
  EXPECT_EQ(v.message, "outer 3\n  - middle\n  - root cause");
  EXPECT_EQ(v.code, 9);
}

TEST(ErrorValue, AppendToEmptyMessageOrEmptyText) {
  ErrorValue v(nullptr);
  v.append("only");
  EXPECT_EQ(v.message, "only");

  // An empty text adds no separator, but its code still counts: it goes to 3 while the message
  // stays "base".
  ErrorValue w("base");
  w.append(3, "%s", "");
  EXPECT_EQ(w.message, "base");
  EXPECT_EQ(w.code, 3);
}

TEST(ErrorValue, StringAppendWorksOnSuccessAndExtendsCallerString) {
  ErrorValue v;
  std::string first = "first";
  v.append(first);
  EXPECT_EQ(v.message, "first");
  EXPECT_EQ(v.isError, 0);
  std::string second = "second";
  v.append(second);
  // The argument itself gains the separator, so after the call it no longer holds the bare text.
  EXPECT_EQ(second, "second\n  - ");
  EXPECT_EQ(v.message, "second\n  - first");
}

TEST(ErrorValue, LongMessagesKeep2047Characters) {
  std::string big(3000, 'x');
  ErrorValue v("%s", big.c_str());
  EXPECT_EQ(v.message, big.substr(0, 2047));
  // The prefix with the kind's name counts towards the 2047 characters, so less of the caller's
  // text fits here than above.
  ErrorValue k(ParamErr, "%s", big.c_str());
  EXPECT_EQ(k.message.size(), 2047u);
}

TEST(ErrorValue, KindConstructorMessages) {
  struct Case {
    int kind;
    const char* expected;
  };
  // 7 has a prefix of its own without a name, 12 has no name and shows its number, and -2 shares
  // the name that -1 gets.
  const Case cases[] = {
      {7, "Error: T"},
      {0, "Failed: <NoErr>  T"},
      {4, "Failed: <ParamErr>  T"},
      {-2, "Failed: <UnknErr>  T"},
      {12, "Failed: error(12) T"},
  };
  for (const Case& c : cases) {
    ErrorValue v(static_cast<ErrorKind>(c.kind), "%s", "T");
    EXPECT_EQ(v.message, c.expected) << c.kind;
    EXPECT_EQ(v.code, c.kind);
    EXPECT_EQ(v.isError, 1);
  }
  EXPECT_STREQ(ErrorValue::errorKindName(9), "UserErr");
  EXPECT_STREQ(ErrorValue::errorKindName(-1), "UnknErr");
}

// The finished text must not serve as a format again: its "%d" would then read an argument that
// nobody passed.
TEST(ErrorValue, KindTextWithPercentIsNotReformatted) {
  ErrorValue v(DataErr, "%s", "100%d done");
  EXPECT_EQ(v.message, "Failed: <DataErr>  100%d done");
}

TEST(ErrorValue, SetAssignAndCopy) {
  ErrorValue v;
  // Assigning makes the value an error even when the text is empty.
  v.assign(v.message);
  EXPECT_EQ(v.isError, 1);
  v.assign(8, "text");
  EXPECT_EQ(v.code, 8);
  // The argument is the very field being assigned, so its text has to survive the call. Without a
  // code given, the 8 goes back to 0.
  v.assign(v.message);
  EXPECT_EQ(v.message, "text");
  EXPECT_EQ(v.code, 0);
  v.set(4, "n=%d", 2);
  EXPECT_EQ(v.message, "n=2");
  EXPECT_EQ(v.code, 4);
  // Going through a reference makes the next line a self-assignment, which must keep message and
  // code.
  const ErrorValue& same = v;
  v = same;
  EXPECT_EQ(v.message, "n=2");
  EXPECT_EQ(v.code, 4);
  v = ErrorValue();
  EXPECT_EQ(v.isError, 0);
  EXPECT_EQ(v.message, "");
}

// A handler for std::exception lets an ErrorValue pass, so callers need a handler for the type
// itself. Catching by non-const reference lets the handler add context to the thrown object.
TEST(ErrorValue, ThrownValueIsNotAStdException) {
  bool caughtAsStd = false;
  bool caughtAsValue = false;
  try {
    try {
      throw ErrorValue(3, "inner");
    } catch (const std::exception&) {
      caughtAsStd = true;
    }
  } catch (ErrorValue& e) {
    e.append("outer");
    caughtAsValue = e.message == "outer\n  - inner";
  }
  EXPECT_FALSE(caughtAsStd);
  EXPECT_TRUE(caughtAsValue);
}

}  // namespace
