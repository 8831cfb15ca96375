#include "base/LogicalCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(LogicalCompare, RulesTable) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"b1.dpx", "B9.dpx", -1},          // case ignored
      {"B9.dpx", "B10.dpx", -1},         // digit runs by value
      {"file2", "file10", -1},
      {"a.5", "a.10", -1},               // no fractions after a dot
      {"007", "7", -1},                  // equal value: ties by bytes ("0" < "7")
      {"7", "007", 1},
      {"x1y", "x01z", -1},               // the rest decides before leading zeros
      {"abc", "ABC", 1},                 // equal ignoring case: by bytes
      {"a", "a", 0},
      {"", "a", -1},
      {"a", "ab", -1},
      {"1a", "a", -1},                   // digits before letters
      {"_", "1", 1},                     // and before punctuation
      {"99999999999999999999999", "100000000000000000000000", -1},  // no overflow
      {"a000000000000000000000001", "a2", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(logicalCompare(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(logicalCompare(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(LogicalCompare, IsATotalOrderOnRandomNames) {
  std::mt19937 random(7);
  const std::string alphabet = "aAbB0019._-";
  std::vector<std::string> names(300);
  for (auto& name : names)
    for (int n = random() % 6; n > 0; --n) name += alphabet[random() % alphabet.size()];
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return logicalCompare(a, b) < 0; });
  for (size_t i = 0; i + 1 < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j) ASSERT_LE(logicalCompare(names[i], names[j]), 0) << names[i] << " " << names[j];
}

}  // namespace
