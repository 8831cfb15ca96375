#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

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
  std::set<std::string> folders;
  for (const std::string& name : root.entries()) {
    if (!name.ends_with(".lock")) folders.insert(name);
  }
  EXPECT_EQ(folders.size(), 2u);
  EXPECT_EQ(TestSupport::readFile(generatedFolder(root.path(), "frame 3", make) + "/frame.bin"), "frame");
}

// A second asker arriving while the first is still making the folder waits
// for it rather than making a copy of its own: the ctest entries that start
// together on a fresh build folder would otherwise all run the generator.
TEST(GeneratedFolder, AskerArrivingMidwayWaitsForTheFirstMaker) {
  TestSupport::TemporaryFolder root("lumora-generated");
  std::atomic<int> runs{0};
  std::atomic<bool> secondAsking{false};
  std::thread second;
  std::string secondFolder;
  const auto make = [&](const std::string& folder) {
    if (++runs == 1) {
      second = std::thread([&] {
        secondAsking = true;
        secondFolder = generatedFolder(root.path(), "clip", [&](const std::string& into) {
          ++runs;
          TestSupport::writeFile(into + "/frame.bin", "copy");
          return true;
        });
      });
      // Gives a second maker, if the second asker is let in, the time to run.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      while (!secondAsking || (runs == 1 && std::chrono::steady_clock::now() < until)) std::this_thread::yield();
    }
    TestSupport::writeFile(folder + "/frame.bin", "first");
    return true;
  };
  const std::string first = generatedFolder(root.path(), "clip", make);
  second.join();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(secondFolder, first);
  EXPECT_EQ(TestSupport::readFile(first + "/frame.bin"), "first");
}
