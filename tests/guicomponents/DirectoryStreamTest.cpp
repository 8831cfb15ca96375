/*
 * Checks a directory reader that follows the POSIX calls, using real temporary folders. A stream
 * is opened, read entry by entry until null, perhaps rewound, and closed. Failures are told by the
 * return value together with errno.
 */
#include "guicomponents/DirectoryStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>

#include "support/TemporaryFolder.h"

namespace {

using namespace GuiComponents;

// Reads on from wherever the stream stands up to its end. The set makes the comparison independent
// of the order in which the folder lists its entries.
std::set<std::string> readAll(DirectoryStream* stream) {
  std::set<std::string> names;
  while (const DirectoryEntry* entry = readDirectory(stream)) names.insert(entry->name);
  return names;
}

TEST(DirectoryStream, ReadsEveryEntryIncludingDotsThenStaysAtTheEnd) {
  TestSupport::TemporaryFolder folder;
  std::ofstream(folder.file("a.dpx")) << "x";
  std::ofstream(folder.file(".hidden")) << "x";
  // A trailing slash must make no difference.
  for (const std::string& path : {folder.path(), folder.path() + "/"}) {
    DirectoryStream* stream = openDirectory(path.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), (std::set<std::string>{".", "..", "a.dpx", ".hidden"}));
    EXPECT_EQ(readDirectory(stream), nullptr);
    EXPECT_EQ(readDirectory(stream), nullptr);
    rewindDirectory(stream);
    EXPECT_EQ(readAll(stream).size(), 4u);
    // Closing answers non-zero on success, the reverse of POSIX closedir.
    EXPECT_NE(closeDirectory(stream), 0);
  }
}

TEST(DirectoryStream, FailuresSetErrno) {
  // Cleared before the call so that a value left by an earlier one cannot pass the check.
  errno = 0;
  EXPECT_EQ(openDirectory(""), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(openDirectory(nullptr), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(openDirectory("/nonexistent/lumora"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(readDirectory(nullptr), nullptr);
  EXPECT_EQ(errno, EBADF);
  errno = 0;
  rewindDirectory(nullptr);
  EXPECT_EQ(errno, EBADF);
  errno = 0;
  // Zero means failure here.
  EXPECT_EQ(closeDirectory(nullptr), 0);
  EXPECT_EQ(errno, EBADF);
}

TEST(DirectoryStream, AFileIsNoFolder) {
  TestSupport::TemporaryFolder folder;
  std::ofstream(folder.file("f")) << "x";
  EXPECT_EQ(openDirectory(folder.file("f").c_str()), nullptr);
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
