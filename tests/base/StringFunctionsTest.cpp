/*
 * Checks the string helpers, the UTF-8 conversions and StringList against literal results, often
 * from tables of cases. Much of it is about edges: null and empty arguments, empty separators,
 * malformed bytes and lists that end in a separator. Buffers from formatAlloc and copyPrefix
 * belong to the caller, who releases them with free. Where a conversion reports bad bytes, the
 * test captures standard output around the call and searches it for the message.
 */
#include "base/CodePageConversion.h"
#include "base/StringFunctions.h"
#include "base/StringList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(StringFunctions, FormatStringHasNoLengthLimit) {
  std::string longText(10000, 'x');
  std::string result = formatString("<%s>%d", longText.c_str(), 42);
  EXPECT_EQ(result, "<" + longText + ">42");
  EXPECT_EQ(formatString("%s", ""), "");
  EXPECT_EQ(formatString(nullptr), "");
}

TEST(StringFunctions, FormatAllocHandsOutTheTextAndItsLength) {
  char* out = nullptr;
  // The length leaves out the terminating NUL: %03d pads 7 to 007, and "clip-007" has 8
  // characters.
  EXPECT_EQ(formatAlloc(&out, "%s-%03d", "clip", 7), 8);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "clip-007");
  std::free(out);
  EXPECT_EQ(formatAlloc(nullptr, "x"), -1);
  // A non-null junk value, so that the null seen below proves the failing call itself cleared the
  // pointer.
  out = reinterpret_cast<char*>(1);
  EXPECT_EQ(formatAlloc(&out, nullptr), -1);
  EXPECT_EQ(out, nullptr);
}

TEST(StringFunctions, ReplaceAllDoesNotSearchTheInsertedText) {
  struct Case {
    std::string text, from, to, expected;
    int count;
  };
  // In the first row each of the three letters becomes two, so the count is 3 and the text six
  // long; searching the inserted text again would never end. An empty search text matches nothing
  // and gives 0.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa", 3},
      {"a.b.c", ".", "", "abc", 2},
      {"abc", "", "x", "abc", 0},
      {"xyz", "q", "r", "xyz", 0},
      {"abab", "ab", "ba", "baba", 2},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(replaceAll(text, c.from, c.to), c.count) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(StringFunctions, SplitStringKeepsEmptyPieces) {
  using Pieces = std::vector<std::string>;
  // Two separators in a row enclose an empty piece, and one at the end is followed by an empty
  // piece, so "01-02-" gives three.
  EXPECT_EQ(splitString(" ", "a  b"), (Pieces{"a", "", "b"}));
  EXPECT_EQ(splitString(" ", ""), (Pieces{""}));
  EXPECT_EQ(splitString("-", "01-02-"), (Pieces{"01", "02", ""}));
  EXPECT_EQ(splitString("+", "no separator"), (Pieces{"no separator"}));
  EXPECT_EQ(splitString("::", "a::b"), (Pieces{"a", "b"}));
  // An empty separator must not loop forever.
  EXPECT_EQ(splitString("", "abc"), (Pieces{"abc"}));
}

TEST(StringFunctions, Trims) {
  std::string both = " \t a b \n";
  std::string left = both;
  std::string right = both;
  trim(both);
  trimLeft(left);
  trimRight(right);
  EXPECT_EQ(both, "a b");
  EXPECT_EQ(left, "a b \n");
  EXPECT_EQ(right, " \t a b");
  std::string blank = "   ";
  trim(blank);
  EXPECT_EQ(blank, "");
}

TEST(StringFunctions, CopyPrefix) {
  char* shortCopy = copyPrefix("clipname", 4);
  // A limit beyond the end of the text copies just the text.
  char* wholeCopy = copyPrefix("abc", 10);
  EXPECT_STREQ(shortCopy, "clip");
  EXPECT_STREQ(wholeCopy, "abc");
  std::free(shortCopy);
  std::free(wholeCopy);
  EXPECT_EQ(copyPrefix(nullptr, 3), nullptr);
}

TEST(StringFunctions, ParseNumber) {
  EXPECT_EQ(parseNumber("0x1F"), 31u);
  EXPECT_EQ(parseNumber("0XfF"), 255u);
  EXPECT_EQ(parseNumber("  42"), 42u);
  // The sign wraps around in 32 bits, so -1 becomes 2^32 - 1; text without digits gives 0.
  EXPECT_EQ(parseNumber("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(parseNumber("abc"), 0u);
  EXPECT_EQ(parseNumber(""), 0u);
}

TEST(StringFunctions, FloorLog2) {
  const std::pair<int, int> cases[] = {{1, 0},  {2, 1},   {3, 1},   {1023, 9}, {1024, 10},
                                       {0, 0},  {-5, 0},  {0x7FFFFFFF, 31},
                                       // 2^24 + 1 .. 2^25 - 1 still give 24; the single-
                                       // precision value of 2^25 - 1 is already 2^25.
                                       {(1 << 24) + 1, 24}, {(1 << 25) - 1, 25}};
  for (auto [n, expected] : cases) EXPECT_EQ(floorLog2(n), expected) << n;
}

TEST(CodePageConversion, Utf8TextKeepsItsBytes) {
  // Five letters, two of them outside ASCII: seven bytes of UTF-8.
  const std::string word = "K\xC3\xB6ln\xC3\xA9";
  EXPECT_EQ(toUtf8(word), word);
  EXPECT_EQ(fromUtf8(toUtf8(word)), word);
  // The conversion reads up to the first NUL.
  EXPECT_EQ(toUtf8(std::string("ab\0cd", 5)), "ab");
}

TEST(CodePageConversion, InvalidBytesAreKeptAndReported) {
  // In UTF-8 the byte 0xE9 opens a three-byte sequence, and the '.' after it cannot continue one.
  // The three letters before it put it at offset 3.
  const std::string latin1 = "caf\xE9.dpx";
  testing::internal::CaptureStdout();
  std::string converted = toUtf8(latin1);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(converted, latin1);
  EXPECT_NE(console.find("toUtf8: text is not valid UTF-8 (byte 0xe9 at offset 3)"), std::string::npos)
      << console;
}

// Every byte outside a well-formed sequence becomes one U+FFFD; whole
// sequences around it are kept.
TEST(CodePageConversion, ShownTextReplacesEachInvalidByte) {
  const std::string bad = "\xEF\xBF\xBD";
  // From the third row on: a sequence cut off by the end of the text, an overlong form of '/', the
  // surrogate U+D800, and U+110000, just above the last code point. Each byte is counted singly,
  // so ED A0 80 gives three marks and the x after it survives.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x8E\xA5", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x8E\xA5"},
      {"caf\xE9.dpx", "caf" + bad + ".dpx"},
      {"end \xE2\x82", "end " + bad + bad},
      {"\xC0\xAF", bad + bad},
      {"\xED\xA0\x80x", bad + bad + bad + "x"},
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},
  };
  for (const auto& c : cases) EXPECT_EQ(wellFormedUtf8(c.text), c.shown) << c.text;
  testing::internal::CaptureStdout();
  wellFormedUtf8("caf\xE9");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("text is not valid UTF-8 (byte 0xe9 at offset 3)"), std::string::npos) << console;
}

TEST(StringList, ParsesWithAndWithoutFinalSeparator) {
  struct Case {
    std::string text;
    std::vector<std::string> elements;
  };
  // A final separator closes the last element instead of opening an empty one: "a,b," has two
  // elements and "," has one empty element. Empty text has none, whereas splitString gives one
  // empty piece for it.
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {"", {}}, {",", {""}}, {"a", {"a"}}};
  for (const Case& c : cases) {
    StringList list(c.text, ',');
    ASSERT_EQ(list.size(), c.elements.size()) << c.text;
    for (size_t i = 0; i < c.elements.size(); ++i) EXPECT_EQ(list.get(i), c.elements[i]) << c.text;
  }
}

TEST(StringList, JoinGetAndListOperations) {
  StringList list("a,b", ',');
  EXPECT_EQ(list.join(), "a,b");
  // An index past the end gives an empty string rather than an error.
  EXPECT_EQ(list.get(2), "");

  StringList other("b;c", ';');
  StringList sum = list + other;
  EXPECT_EQ(sum.join(), "a,b,b,c");
  // One of the two equal elements goes, the other stays.
  sum.remove("b");
  EXPECT_EQ(sum.join(), "a,b,c");
  EXPECT_TRUE(sum.contains("c"));
  EXPECT_FALSE(sum.contains("d"));

  StringList common("x", ',');
  StringList onlyHere("y", ',');
  // Both results start with an element that must be gone afterwards. The common elements keep the
  // order of the list being partitioned, b before d, and z, found only in the other list, lands in
  // neither result.
  StringList("a,b,c,d", ',').partition(StringList("d,b,z", ','), common, onlyHere);
  EXPECT_EQ(common.join(), "b,d");
  EXPECT_EQ(onlyHere.join(), "a,c");
}

}  // namespace
