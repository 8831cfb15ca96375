#include "base/NaturalCompare.h"

#include <gtest/gtest.h>

#include <random>
#include <string.h>
#include <string>
#include <vector>

namespace {

int compareSign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalCompare, DocumentedOrder) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of natCompare
  };
  const Case cases[] = {
      {"file2", "file10", -1},
      {"x9", "x10", -1},
      {"file010", "file10", 1},      // the longer run wins, leading zeros included
      {"007", "7", 1},
      {"x.5", "x.45", 1},            // fractions compare left-aligned
      {"1.5", "1.45", 1},
      {"1.50", "1.5", 1},
      {"abc", "abc   ", 0},          // trailing blanks are ignored
      {"a  b", "a b", 0},            // blank runs compare equal whatever their length
      {"  abc", "abc", 0},           // so are leading blanks
      {"a", "a b", -1},
      {"clip_001.mov", "clip_001.mxf", -1},
      {"README", "readme", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"\xE9t\xE9", "ete", 1},       // bytes compare unsigned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareSign(natCompare(c.a, c.b)), c.expected) << c.a << " <> " << c.b;
    EXPECT_EQ(compareSign(natCompare(c.b, c.a)), -c.expected) << c.b << " <> " << c.a;
  }
}

TEST(NaturalCompare, CaseFoldingVariant) {
  EXPECT_EQ(natCaseCompare("README", "readme"), 0);
  EXPECT_LT(natCaseCompare("Clip2", "clip10"), 0);
  EXPECT_GT(natCaseCompare("B", "a"), 0);
  EXPECT_LT(natCompare("B", "a"), 0);
}

TEST(NaturalCompare, NullTextReadsAsEmpty) {
  EXPECT_EQ(natCompare(nullptr, ""), 0);
  EXPECT_LT(natCompare(nullptr, "a"), 0);
}

// glibc's strverscmp orders names of letters, separators and numbers without
// leading zeros the same way. It differs where numbers have leading zeros
// (it reads them as fractions), after a '.' (it does not compare fractions
// left-aligned) and around white space (it compares blanks as bytes): names
// here avoid those.
TEST(NaturalCompare, AgreesWithStrverscmpOnClipNames) {
  std::mt19937 random(20261214);
  const char* prefixes[] = {"A001C", "clip_", "Take", "take", "B2_", "scene-"};
  const char* suffixes[] = {".mov", ".mxf", "_R", "", "b", "_v2.dpx"};
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    std::string name = prefixes[random() % 6];
    name += std::to_string(random() % 2000);
    name += suffixes[random() % 6];
    names.push_back(name);
  }
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      ASSERT_EQ(compareSign(natCompare(a.c_str(), b.c_str())), compareSign(strverscmp(a.c_str(), b.c_str())))
          << a << " <> " << b;
    }
  }
}

}  // namespace
