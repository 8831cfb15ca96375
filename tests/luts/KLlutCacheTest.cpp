/*
 * Exercises the cache behind KLlut::readFile, which is asked for by passing 1 as the third
 * argument. Hits and misses cannot be seen from the return value, so the tests count log lines, or
 * change a file behind the cache and look for the old values. The fixture switches caching on for
 * float only, which is why these tests use KLlut<float>. A LogCapture counts what is logged during
 * its lifetime, so where it is created decides which reads are counted.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "luts/KLlut.h"
#include "luts/KLlutCache.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  // The search resumes one character after each match, so overlapping matches count too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

std::string missLine(const std::string& name) { return "Lut '" + name + "' cache miss."; }

// Reads through the cache of the element type while the test runs.
class KLlutCacheTest : public testing::Test {
 protected:
  void SetUp() override { KLlut<float>::setCacheEnabled(true); }
  // The switch is static and shared by all luts of the element type, so it must not stay on for
  // later tests.
  void TearDown() override { KLlut<float>::setCacheEnabled(false); }
  TemporaryFolder dir;
};

}  // namespace

TEST_F(KLlutCacheTest, SecondRequestIsServedFromMemory) {
  LogCapture log;
  const std::string name = dir.file("a.txt");
  writeFile(name, "0 0.5\n1 1.5\n");
  KLlut<float> first(1, 2);
  ASSERT_FALSE(first.readFile(name, 3, 1).isError);
  EXPECT_EQ(first.getValue0(1), 1.5f);
  writeFile(name, "0 9\n1 9\n");  // not read again while cached
  KLlut<float> second(1, 2);
  ASSERT_FALSE(second.readFile(name, 3, 1).isError);
  EXPECT_EQ(second.getValue0(1), 1.5f);
  EXPECT_EQ(occurrences(log.text(), missLine(name)), 1u);
  EXPECT_EQ(occurrences(log.text(), "Lut '" + name + "' cache hit."), 1u);
}

// The cache holds 16 entries. After names 1 to 16 are loaded, a hit on name 1 leaves name 2 as the
// oldest, and loading name 17 pushes it out.
TEST_F(KLlutCacheTest, LeastRecentlyUsedEntryIsEvicted) {
  std::vector<std::string> names;
  for (int n = 1; n <= 17; ++n) {
    names.push_back(dir.file("lut" + std::to_string(n) + ".txt"));
    writeFile(names.back(), "0 " + std::to_string(n) + "\n");
  }
  KLlut<float> lut(1, 1);
  for (int n = 0; n < 16; ++n) ASSERT_FALSE(lut.readFile(names[n], 3, 1).isError);
  // Created after the first sixteen loads, so their misses are not counted.
  LogCapture log;
  ASSERT_FALSE(lut.readFile(names[0], 3, 1).isError);   // a hit moves name 1 to the front
  ASSERT_FALSE(lut.readFile(names[16], 3, 1).isError);  // evicts name 2
  ASSERT_FALSE(lut.readFile(names[0], 3, 1).isError);
  ASSERT_FALSE(lut.readFile(names[1], 3, 1).isError);
  EXPECT_EQ(occurrences(log.text(), missLine(names[0])), 0u);
  EXPECT_EQ(occurrences(log.text(), missLine(names[1])), 1u);
  // The last read was of the second file, whose only value is 2.
  EXPECT_EQ(lut.getValue0(0), 2.0f);
}

TEST_F(KLlutCacheTest, ShapeMismatchNeedsAutoAdjust) {
  const std::string name = dir.file("b.txt");
  writeFile(name, "0 1\n1 2\n");
  KLlut<float> two(1, 2);
  ASSERT_FALSE(two.readFile(name, 3, 1).isError);
  LogCapture log;
  KLlut<float> four(1, 4);
  four.setName("x");
  // A name and a value are set so that the failed read can be seen to clear both.
  four.setValue(0, 7.0f);
  EXPECT_EQ(four.readFile(name, 3, 1).message, "KLlut<T>::readFile: Cannot read lut '" + name + "'.");
  EXPECT_TRUE(log.contains("KLlutCache<T>::copyLutData: Error reading lut '" + name +
                           "': Expected 4 entries, but has 2.."));
  // A refused shape keeps the lut's own depth of 4 but leaves its values zero and its name empty.
  EXPECT_EQ(four.getDepth(), 4u);
  EXPECT_EQ(four.getValue0(0), 0.0f);
  EXPECT_EQ(four.getName(), "");
  // With auto-adjust the same cached entry is accepted and the lut shrinks to its depth of 2.
  ASSERT_FALSE(four.readFile(name, 3, 1, true).isError);
  EXPECT_EQ(four.getDepth(), 2u);
  EXPECT_EQ(four.getValue0(1), 2.0f);
  EXPECT_EQ(occurrences(log.text(), missLine(name)), 0u);
}

TEST_F(KLlutCacheTest, FailedReadLeavesNoEntry) {
  LogCapture log;
  const std::string name = dir.file("missing.txt");
  KLlut<float> lut(1, 2);
  EXPECT_TRUE(lut.readFile(name, 3, 1).isError);
  EXPECT_TRUE(log.contains("Error reading lut " + name + "."));
  // The second request misses again: a failed load must not be remembered as an entry.
  EXPECT_TRUE(lut.readFile(name, 3, 1).isError);
  EXPECT_EQ(occurrences(log.text(), missLine(name)), 2u);
}

TEST_F(KLlutCacheTest, NamesDifferingInCaseAreSeparateEntries) {
  writeFile(dir.file("c.txt"), "0 1\n");
  // The two names are two files only on a case-sensitive file system; elsewhere this would
  // overwrite the first.
  writeFile(dir.file("C.txt"), "0 2\n");
  KLlut<float> lower(1, 1), upper(1, 1);
  ASSERT_FALSE(lower.readFile(dir.file("c.txt"), 3, 1).isError);
  ASSERT_FALSE(upper.readFile(dir.file("C.txt"), 3, 1).isError);
  EXPECT_EQ(lower.getValue0(0), 1.0f);
  EXPECT_EQ(upper.getValue0(0), 2.0f);
}

TEST_F(KLlutCacheTest, ConcurrentRequestsReadTheFileOnce) {
  const std::string name = dir.file("shared.txt");
  std::string text;
  for (int i = 0; i < 4096; ++i) text += std::to_string(i) + " " + std::to_string(i * 2) + "\n";
  writeFile(name, text);
  LogCapture log;
  std::vector<std::thread> threads;
  // Ints rather than bools, because std::vector<bool> packs its elements into shared words and the
  // threads' writes would race.
  std::vector<int> ok(6, 0);
  for (size_t t = 0; t < ok.size(); ++t) {
    // The index is captured by value since the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      KLlut<float> lut(1, 4096);
      ok[t] = !lut.readFile(name, 3, 1).isError && lut.getValue0(4095) == 8190.0f;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int result : ok) EXPECT_TRUE(result);
  // Six requests, one miss: threads arriving during the load must get its result instead of
  // reading the file themselves.
  EXPECT_EQ(occurrences(log.text(), missLine(name)), 1u);
}

TEST(KLlutCache, DumpOfAnEmptyCacheLogsItsHeadingOnly) {
  LogCapture log;
  KLlutCache<unsigned short> cache;
  cache.dump();
  // A line per entry would repeat this prefix, so a count of one shows that no entry was listed.
  EXPECT_EQ(occurrences(log.text(), "KLlutCache<T>::dump:"), 1u);
  EXPECT_TRUE(log.contains("KLlutCache<T>::dump: Contents of lut cache:"));
}
