/*
 * Exercises the cache of generated folders in a fresh temporary root, counting generator runs and
 * the entries left behind. The steps build on each other: two keys succeed, a third fails in both
 * possible ways, then succeeds.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "support/FileContents.h"
#include "support/GeneratedFolder.h"
#include "support/TemporaryFolder.h"

using TestSupport::generatedFolder;

// A key is made once and then found; another key makes another folder; a
// generator that fails or throws leaves nothing behind for the next try.
TEST(GeneratedFolder, MadeOnceByKeyAndNothingLeftOfAFailure) {
  TestSupport::TemporaryFolder root("lumora-generated");
  int runs = 0;
  const auto make = [&runs](const std::string& folder) {
    ++runs;
    TestSupport::writeFile(folder + "/frame.bin", "frame");
    return true;
  };
  const std::string first = generatedFolder(root.path(), "frame 1", make);
  EXPECT_EQ(generatedFolder(root.path(), "frame 1", make), first);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(TestSupport::readFile(first + "/frame.bin"), "frame");
  EXPECT_NE(generatedFolder(root.path(), "frame 2", make), first);
  EXPECT_EQ(runs, 2);

  // Both bad generators write a file before giving up, so there is something to clean away.
  const auto failing = [](const std::string& folder) {
    TestSupport::writeFile(folder + "/half.bin", "half");
    return false;
  };
  const auto throwing = [](const std::string& folder) -> bool {
    TestSupport::writeFile(folder + "/half.bin", "half");
    throw std::runtime_error("generator broke");
  };
  EXPECT_THROW(generatedFolder(root.path(), "frame 3", failing), std::runtime_error);
  EXPECT_THROW(generatedFolder(root.path(), "frame 3", throwing), std::runtime_error);
  // Only the folders of frame 1 and frame 2 may remain; a leftover partial folder would raise the
  // count. This has to come before the retry, which adds a third.
  EXPECT_EQ(root.entries().size(), 2u);
  EXPECT_EQ(TestSupport::readFile(generatedFolder(root.path(), "frame 3", make) + "/frame.bin"), "frame");
}
