/*
 * Checks a folder that lives as long as its object, and the file helpers used with it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using TestSupport::TemporaryFolder;

TEST(TemporaryFolder, UniquePrivateFolderRemovedWithItsContents) {
  std::string kept;
  {
    TemporaryFolder first("lumora-support");
    TemporaryFolder second("lumora-support");
    // Copied out, since the path is needed after the object is gone.
    kept = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(std::filesystem::path(first.path()).parent_path(), std::filesystem::temp_directory_path());
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(std::filesystem::path(first.path()).filename().string().rfind("lumora-support-", 0), 0u);
    struct stat info {};
    ASSERT_EQ(stat(first.path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::filesystem::create_directories(first.file("a/b"));
    // The explicit length keeps the zero byte: built from the literal alone, the string would end
    // after x.
    TestSupport::writeFile(first.file("a/b/c.bin"), std::string("x\0y", 3));
    TestSupport::writeFile(first.file("d.txt"), "d");
    EXPECT_EQ(TestSupport::readFile(first.file("a/b/c.bin")), std::string("x\0y", 3));
    // Only the top level is listed: a/b and c.bin do not appear.
    EXPECT_EQ(first.entries(), (std::set<std::string>{"a", "d.txt"}));
    EXPECT_TRUE(second.entries().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TemporaryFolder, AFolderThatCannotBeMadeIsAnError) {
  EXPECT_THROW(TemporaryFolder("no-such-folder/lumora-support"), std::runtime_error);
}

TEST(FileContents, WritingReplacesAndAMissingFileReadsEmpty) {
  TemporaryFolder folder;
  TestSupport::writeFile(folder.file("f"), "a longer first text");
  // Being shorter, the second text shows truncation: without it the file would read "shortger
  // first text".
  TestSupport::writeFile(folder.file("f"), "short");
  EXPECT_EQ(TestSupport::readFile(folder.file("f")), "short");
  EXPECT_EQ(TestSupport::readFile(folder.file("missing")), "");
}
