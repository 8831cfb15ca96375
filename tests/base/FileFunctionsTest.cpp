/*
 * Runs the file helpers on real files in a temporary folder and on a pipe. The helpers report
 * failure in two ways: fbytesfleft() throws an ErrorValue, while fileSize() and fileTimeDiffers()
 * return one and write their answer through a parameter. The tests preset that parameter to a
 * value that differs from the expected answer where they want to see it written.
 */
#include "base/ErrorValue.h"
#include "base/FileFunctions.h"

#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::TemporaryFolder;
using TestSupport::writeFile;

// Closes its file on leaving the scope, also when a failed ASSERT returns from the test early. A
// null handle is skipped. Keep one holder for each handle, as a copy would close the same file
// again.
struct ClosingFile {
  FILE* file;
  ~ClosingFile() {
    if (file != nullptr) std::fclose(file);
  }
};

TEST(FileFunctions, BytesLeftKeepsThePosition) {
  TemporaryFolder folder;
  std::string path = folder.file("three.bin");
  writeFile(path, "abc");
  ClosingFile f{std::fopen(path.c_str(), "rb")};
  ASSERT_NE(f.file, nullptr);

  // One of the three bytes is left at position 2. Finding that out must not move the position, or
  // the fgetc() below would not read 'c'.
  std::fseek(f.file, 2, SEEK_SET);
  EXPECT_TRUE(fbytesfleft(f.file));
  EXPECT_EQ(std::ftell(f.file), 2);
  EXPECT_EQ(std::fgetc(f.file), 'c');

  // At position 3 nothing is left, and the call says so before any read has run into the end of
  // the file.
  EXPECT_FALSE(fbytesfleft(f.file));
  EXPECT_EQ(std::ftell(f.file), 3);
  EXPECT_FALSE(fbytesfleft(f.file));
}

TEST(FileFunctions, BytesLeftErrors) {
  try {
    fbytesfleft(nullptr);
    FAIL();
  } catch (const ErrorValue& e) {
    EXPECT_EQ(e.message, "fbytesfleft() file = NULL.");
  }
  // A pipe has no position.
  int ends[2];
  // fdopen() takes over the descriptors, so closing the two streams closes both ends of the pipe.
  ASSERT_EQ(pipe(ends), 0);
  ClosingFile reader{fdopen(ends[0], "r")};
  ClosingFile writer{fdopen(ends[1], "w")};
  ASSERT_NE(reader.file, nullptr);
  try {
    fbytesfleft(reader.file);
    FAIL();
  } catch (const ErrorValue& e) {
    EXPECT_EQ(e.message, "fbytesfleft(): failed to get file position.");
  }
}

TEST(FileFunctions, FileSizeByHandleAndByPath) {
  TemporaryFolder folder;
  std::string path = folder.file("frame.dpx");
  writeFile(path, std::string(1234, 'x'));

  uint64_t size = 99;
  ErrorValue result = fileSize(path, &size);
  EXPECT_EQ(result.isError, 0) << result.message;
  EXPECT_EQ(size, 1234u);

  ClosingFile f{std::fopen(path.c_str(), "rb")};
  size = 0;
  EXPECT_EQ(fileSize(f.file, &size).isError, 0);
  EXPECT_EQ(size, 1234u);
  // A caller may pass null for the size and use the call for its result alone.
  EXPECT_EQ(fileSize(f.file, nullptr).isError, 0);
  // A null file counts as empty, not as an error; the 5 shows that the 0 is really written.
  size = 5;
  EXPECT_EQ(fileSize(static_cast<FILE*>(nullptr), &size).isError, 0);
  EXPECT_EQ(size, 0u);

  std::string missing = folder.file("missing.dpx");
  // On failure the size is set to 0 as well, so the 7 must not remain.
  size = 7;
  result = fileSize(missing, &size);
  EXPECT_EQ(result.isError, 1);
  EXPECT_EQ(result.message, "failed to get size of file '" + missing + "': cannot open file");
  EXPECT_EQ(size, 0u);
}

TEST(FileFunctions, FileTimeDiffers) {
  TemporaryFolder folder;
  std::string path = folder.file("look.kvl");
  writeFile(path, "x");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);

  bool differs = true;
  EXPECT_EQ(fileTimeDiffers(path.c_str(), status.st_mtime, differs).isError, 0);
  EXPECT_FALSE(differs);
  EXPECT_EQ(fileTimeDiffers(path.c_str(), status.st_mtime - 10, differs).isError, 0);
  EXPECT_TRUE(differs);

  // No path means nothing to compare: no error and no difference.
  EXPECT_EQ(fileTimeDiffers(nullptr, 0, differs).isError, 0);
  EXPECT_FALSE(differs);

  ErrorValue missing = fileTimeDiffers(folder.file("gone").c_str(), 0, differs);
  EXPECT_EQ(missing.isError, 1);
  EXPECT_EQ(missing.message, "No such file or directory");
  EXPECT_FALSE(differs);
}

TEST(FileFunctions, ErrnoText) {
  // errno is set directly before each call because other library calls in between could change it.
  errno = ENOENT;
  EXPECT_STREQ(errnoText(), "No such file or directory");
  errno = EACCES;
  EXPECT_STREQ(errnoText(), "Permission denied");
}

}  // namespace
