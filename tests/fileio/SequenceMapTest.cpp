/*
 * Checks the grouping of file names that arrive one at a time, as opposed to a finished folder
 * listing. addFileToSequenceMap collects names under a key, and collectSequences or
 * collectSequenceOutputs then turns the map into display names or browser entries. The first test
 * covers the comparison of two names, and the rest look at whole groups, gaps and order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#include "fileio/ImageBrowserOutput.h"
#include "fileio/SequenceMap.h"

namespace {

// Feeds the names in the given order under one empty key, so a test can see whether the order
// matters. Each entry ends in a space, with "(gapped)" before it when frames are missing.
std::string collect(const std::vector<std::string>& names, int style = 1) {
  SequenceMap map;
  for (const std::string& name : names) addFileToSequenceMap(map, "", name);
  std::vector<SequenceDisplayEntry> entries;
  collectSequences(map, entries, style);
  std::string text;
  for (const SequenceDisplayEntry& e : entries) text += e.displayName + (e.gapped ? "(gapped) " : " ");
  return text;
}

std::vector<std::string> frames(const char* pattern, int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, i);
    names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(SequenceMap, MatchFindsTheOneVaryingDigitRun) {
  struct Case {
    const char* a;
    const char* b;
    bool match;
    // The offset is where the digit run begins, not where the names first differ: 0009 and 0010
    // differ at 7 but report 5. A run absent from one name counts as value 0 with length 0, and
    // values too large for an int are held at INT_MAX while the names still match.
    int offset, valueA, valueB, lengthA, lengthB;
  } cases[] = {
      {"shot_0009.dpx", "shot_0010.dpx", true, 5, 9, 10, 4, 4},
      {"A001_C002_0001.dpx", "A001_C003_0001.dpx", true, 6, 2, 3, 3, 3},
      {"take9.dpx", "take10.dpx", true, 4, 9, 10, 1, 2},
      {"shot_0001.dpx", "shot_0001.tif", false, 0, 0, 0, 0, 0},
      {"shot_0001_a.dpx", "shot_0002_b.dpx", false, 0, 0, 0, 0, 0},
      {"a.dpx", "a1.dpx", true, 1, 0, 1, 0, 1},
      {"s_99999999999999.dpx", "s_99999999999998.dpx", true, 2, INT_MAX, INT_MAX, 14, 14},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows whether the call filled the structure in.
    SequenceFrameInfo a{-1, -1, -1}, b{-1, -1, -1};
    EXPECT_EQ(matchSequenceFileNames(c.a, c.b, a, b), c.match) << c.a << " " << c.b;
    if (!c.match) continue;
    EXPECT_EQ(std::vector<int>({a.offset, a.value, a.length, b.offset, b.value, b.length}),
              std::vector<int>({c.offset, c.valueA, c.lengthA, c.offset, c.valueB, c.lengthB}))
        << c.a << " " << c.b;
  }
  SequenceFrameInfo a{-1, -1, -1}, b{-1, -1, -1};
  // Equal names match without a varying number, so the offset stays at -1.
  EXPECT_TRUE(matchSequenceFileNames("same.dpx", "same.dpx", a, b));
  EXPECT_EQ(a.offset, -1);
  EXPECT_FALSE(isNumberedFileName("same.dpx", "same.dpxx"));
}

TEST(SequenceMap, DisplayNamesInAnyFeedOrder) {
  std::vector<std::string> names = frames("shot_%04d.dpx", 1, 100);
  names.push_back("notes.dpx");
  // A fixed seed makes the shuffle repeatable with the same library.
  std::mt19937 random(14);
  std::shuffle(names.begin(), names.end(), random);
  const std::string all = collect(names);
  // Either order of the two entries is accepted; what counts is that all 100 frames end up in one
  // of them.
  EXPECT_TRUE(all == "shot_[0001-0100].dpx notes.dpx " || all == "notes.dpx shot_[0001-0100].dpx ") << all;

  // Taking out a middle frame leaves the shown range as it was and only sets the gapped flag.
  names.erase(std::find(names.begin(), names.end(), "shot_0050.dpx"));
  EXPECT_NE(collect(names).find("shot_[0001-0100].dpx(gapped)"), std::string::npos);

  // Here 9 and 10 join in one sequence despite their different widths, whichever arrives first.
  EXPECT_EQ(collect({"take10.dpx", "take9.dpx", "take11.dpx"}), "take[9-11].dpx ");
  EXPECT_EQ(collect({"take9.dpx", "take10.dpx", "take11.dpx"}), "take[9-11].dpx ");
  // One file may belong to two sequences: A001_C002_0001.dpx varies in the middle number with one
  // neighbour and in the last number with the other.
  EXPECT_EQ(collect({"A001_C002_0001.dpx", "A001_C002_0002.dpx", "A001_C003_0001.dpx"}),
            "A001_C[002-003]_0001.dpx A001_C002_[0001-0002].dpx ");

  std::vector<std::string> gapped = frames("shot_%04d.dpx", 1, 10);
  const std::vector<std::string> second = frames("shot_%04d.dpx", 12, 20);
  gapped.insert(gapped.end(), second.begin(), second.end());
  // Style 0 writes out each piece of a gapped range, while style 7 below leaves the number out
  // altogether.
  EXPECT_EQ(collect(gapped, 0), "shot_0001-0010,0012-0020####.dpx(gapped) ");
  EXPECT_EQ(collect(gapped, 7), "shot_.dpx(gapped) ");
  EXPECT_EQ(collect({}), "");
}

TEST(SequenceMap, KeysAndBrowserOutputs) {
  SequenceMap map;
  for (const std::string& name : frames("s_%02d.dpx", 1, 3)) addFileToSequenceMap(map, "/b", name);
  addFileToSequenceMap(map, "/a", "s_05.dpx");
  addFileToSequenceMap(map, "/a", "s_06.dpx");
  addFileToSequenceMap(map, "/a", "s_08.dpx");
  std::vector<SequenceDisplayEntry> entries;
  collectSequences(map, entries, 1);
  // "/b" was fed first but "/a" comes first. Its frames 5, 6 and 8 form one display entry in spite
  // of the gap.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "/a");
  EXPECT_EQ(entries[1].displayName, "s_[01-03].dpx");

  std::vector<ImageBrowserOutput> outputs;
  collectSequenceOutputs(map, outputs);
  // Browser outputs are split at gaps, so the same "/a" files give 5-6 and 8-8 and the total
  // becomes three.
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[0].getNameWithRange("#"), "/a/s_5-6##.dpx");
  EXPECT_EQ(outputs[1].getNameWithRange("#"), "/a/s_8-8##.dpx");
  EXPECT_EQ(outputs[2].getNameWithRange("#"), "/b/s_1-3##.dpx");
  EXPECT_EQ(outputs[0].getMarker(), 0);
}
