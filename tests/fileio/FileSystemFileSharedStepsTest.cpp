#include <gtest/gtest.h>

#include <string>

#include "fileio/FileSystemBgzFile.h"
#include "fileio/FileSystemDirectFile.h"
#include "fileio/FileSystemFileStream.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace FileSystemFileSharedStepsTest {

// What each local file system logs under, and whether closing the URL also
// closes its open file (the stream one keeps it until fileClose).
template <class FS>
struct Traits;
template <>
struct Traits<FileSystemDirectFile> {
  static constexpr const char* kName = "FileSystemDirectFile";
  static constexpr bool kCloseUrlClosesFile = true;
};
template <>
struct Traits<FileSystemFileStream> {
  static constexpr const char* kName = "FileSystemFileStream";
  static constexpr bool kCloseUrlClosesFile = false;
};
template <>
struct Traits<FileSystemBgzFile> {
  static constexpr const char* kName = "FileSystemBgzFile";
  static constexpr bool kCloseUrlClosesFile = true;
};

template <class FS>
class LocalFileSystemSteps : public ::testing::Test {};
using AllLocalFileSystems = ::testing::Types<FileSystemDirectFile, FileSystemFileStream, FileSystemBgzFile>;
TYPED_TEST_SUITE(LocalFileSystemSteps, AllLocalFileSystems);

// A copy logs under the class's own name too. A missing name is refused
// before the access mode is recorded, an empty one after.
TYPED_TEST(LocalFileSystemSteps, RefusedNamesAreLoggedUnderTheClassName) {
  LogCapture log;
  TypeParam original;
  TypeParam fs(original);
  EXPECT_EQ(fs.fileOpen(nullptr, 1, 0777).message, "Empty file name.");
  EXPECT_TRUE(log.contains(std::string(Traits<TypeParam>::kName) + "::fileOpen: Empty file name."));
  EXPECT_EQ(fs.getAccessMode(), 0);
  EXPECT_EQ(fs.fileOpen("", 1, 0777).message, "No file name specified.");
  EXPECT_EQ(fs.getAccessMode(), 1);
  EXPECT_EQ(fs.getFileName(), "");
}

TYPED_TEST(LocalFileSystemSteps, CloseUrlForgetsFolderAndName) {
  TemporaryFolder folder;
  TypeParam fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  ASSERT_FALSE(fs.fileOpen("a.gz", 1, 0777).isError);
  EXPECT_FALSE(fs.closeUrl().isError);
  EXPECT_EQ(fs.getCurrentDir(), "");
  EXPECT_EQ(fs.getFileName(), "");

  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  const ErrorValue reopened = fs.fileOpen("b.gz", 1, 0777);
  if (Traits<TypeParam>::kCloseUrlClosesFile) {
    EXPECT_FALSE(reopened.isError) << reopened.message;
  } else {
    // The name was forgotten with the URL, the file itself is still open.
    EXPECT_EQ(reopened.message, "File '' is still open. Did you forget to close it?");
  }
  EXPECT_FALSE(fs.fileClose().isError);
}

}  // namespace FileSystemFileSharedStepsTest
