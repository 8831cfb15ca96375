#include "base/FreeName.h"

#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace FreeNameTests {
namespace {

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Copy names keep the folder and the extension; a name that would not fit a
// folder entry loses the end of its stem, never part of a character, and
// every such name can be made on disk.
TEST(FreeName, CopyNamesFitAFolderEntry) {
  TestSupport::TemporaryFolder folder;
  const std::string euro = "\xE2\x82\xAC";
  const struct {
    std::string name;
    unsigned n;
    std::string expected;
  } cases[] = {
      {"report.csv", 0, "report.csv"},
      {"report.csv", 1, "report copy (1).csv"},
      {"noext", 12, "noext copy (12)"},
      {std::string(242, 'r') + ".csv", 1, std::string(242, 'r') + " copy (1).csv"},
      {std::string(243, 'r') + ".csv", 1, std::string(242, 'r') + " copy (1).csv"},
      {std::string(251, 'r') + ".csv", 1, std::string(242, 'r') + " copy (1).csv"},
      {std::string(251, 'r') + ".csv", 10, std::string(241, 'r') + " copy (10).csv"},
      // 83 three-byte characters: 242 bytes would end inside the 81st.
      {repeated(euro, 83) + ".csv", 1, repeated(euro, 80) + " copy (1).csv"},
      // An extension too long to keep is cut with the stem.
      {"a." + std::string(250, 'e'), 1, "a." + std::string(244, 'e') + " copy (1)"},
  };
  for (const auto& c : cases) {
    const std::string name = copyName(folder.file(c.name), c.n);
    EXPECT_EQ(name, folder.file(c.expected)) << c.name.size() << " bytes, copy " << c.n;
    TestSupport::writeFile(name, "x");
    EXPECT_EQ(TestSupport::readFile(name), "x") << name;
  }
  EXPECT_EQ(copyName("report.csv", 2), "./report copy (2).csv");
}

// A file moved to a free name never replaces an entry, a dangling link
// included, and says which name it took.
TEST(FreeName, MovesTakeTheFirstFreeName) {
  TestSupport::TemporaryFolder folder;
  const auto names = [&folder](unsigned n) { return copyName(folder.file("kept.txt"), n); };
  TestSupport::writeFile(names(0), "first");
  std::filesystem::create_symlink(folder.file("nowhere"), names(1));
  TestSupport::writeFile(folder.file("moved"), "second");
  std::string taken;
  ASSERT_EQ(moveToFreeName(folder.file("moved"), names, taken), 0);
  EXPECT_EQ(taken, names(2));
  EXPECT_EQ(TestSupport::readFile(names(0)), "first");
  EXPECT_EQ(TestSupport::readFile(names(2)), "second");
  EXPECT_FALSE(std::filesystem::exists(folder.file("nowhere")));
  EXPECT_EQ(moveToFreeName(folder.file("gone"), names, taken), ENOENT);
}

}  // namespace
}  // namespace FreeNameTests
