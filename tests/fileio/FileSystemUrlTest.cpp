/*
 * Exercises FileSystemUrl, which picks a concrete file system from the prefix of the URL and
 * passes the work on to it. An object has to be closed before it can be opened again, even after a
 * failed open. While it is closed, fileOpen may open the folder of the given name by itself, and
 * other calls answer with an error, a log line or an empty value. The remaining tests cover
 * building nested folders and offsets above 2 GiB.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fileio/FileSystemUrl.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

TEST(FileSystemUrl, OpensOnceUntilClosed) {
  TemporaryFolder folder;
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  EXPECT_EQ(fs.openUrl(folder.path(), false, 0777).message,
            "The file system is already open. Please close it before opening another one.");
  EXPECT_EQ(fs.getCurrentDir(), folder.path() + "/");
  // Closing twice, or closing a file when none is open, is not an error.
  EXPECT_FALSE(fs.closeUrl().isError);
  EXPECT_FALSE(fs.closeUrl().isError);
  EXPECT_FALSE(fs.fileClose().isError);

  // A failed open still counts as open.
  writeFile(folder.file("plain"), "x");
  // The parent is a plain file, so the folder cannot be made even with the create flag set.
  EXPECT_TRUE(fs.openUrl(folder.file("plain") + "/sub", true, 0777).isError);
  EXPECT_TRUE(fs.isOpen());
  EXPECT_TRUE(fs.openUrl(folder.path(), false, 0777).isError);
  EXPECT_FALSE(fs.closeUrl().isError);
  EXPECT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
}

TEST(FileSystemUrl, ChoosesImplementationByPrefix) {
  TemporaryFolder folder;
  // Port 1 on the loopback refuses at once; the FTP file system stays chosen.
  FileSystemUrl ftp;
  EXPECT_TRUE(ftp.openUrl("FtP://127.0.0.1:1/dir", false, 0777).isError);
  EXPECT_TRUE(ftp.isOpen());
  // "//" paths are ordinary paths that are never created.
  FileSystemUrl network;
  // The temporary path already starts with a slash, so one more gives the "//" prefix. Opening
  // succeeds although the folder is missing and creation was asked for.
  const std::string missing = "/" + folder.path() + "/never";
  EXPECT_FALSE(network.openUrl(missing, true, 0777).isError);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/never"));
  FileSystemUrl local;
  EXPECT_FALSE(local.openUrl(folder.path() + "/made/here", true, 0777).isError);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/made/here"));
  EXPECT_EQ(local.getCurrentDir(), folder.path() + "/made/here/");
  FileSystemUrl copy(local);
  EXPECT_EQ(copy.getCurrentDir(), folder.path() + "/made/here/");
}

TEST(FileSystemUrl, FileOpenOnClosedObjectOpensTheFolder) {
  TemporaryFolder folder;
  writeFile(folder.file("a.dpx"), "abc");
  std::filesystem::create_directories(folder.path() + "/sub");
  writeFile(folder.path() + "/sub/x.dpx", "xyz");
  // Relative names depend on the working directory of the whole process, so it is changed here and
  // put back before the absolute case.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  char data[4] = {};
  FileSystemUrl plain;
  // A name without a folder part opens "./". Otherwise the folder part is opened first and the
  // file is then found in it, as the absolute case shows with getCurrentDir.
  ASSERT_FALSE(plain.fileOpen("a.dpx", 0, 0777).isError);
  EXPECT_EQ(plain.getCurrentDir(), "./");
  EXPECT_FALSE(plain.fileRead(data, 0, 3).isError);
  EXPECT_STREQ(data, "abc");
  FileSystemUrl nested;
  ASSERT_FALSE(nested.fileOpen("sub/x.dpx", 0, 0777).isError);
  EXPECT_FALSE(nested.fileRead(data, 0, 3).isError);
  EXPECT_STREQ(data, "xyz");
  std::filesystem::current_path(previous);
  FileSystemUrl absolute;
  ASSERT_FALSE(absolute.fileOpen((folder.path() + "/sub/x.dpx").c_str(), 0, 0777).isError);
  EXPECT_EQ(absolute.getCurrentDir(), folder.path() + "/sub/");
}

TEST(FileSystemUrl, ClosedObjectAnswers) {
  LogCapture log;
  FileSystemUrl fs;
  char byte;
  int64_t size = 5;
  EXPECT_EQ(fs.fileRead(&byte, 0, 1).message, "Failed to open file since no file system is open.");
  EXPECT_EQ(fs.fileSeek(0, 0).message, "fileSeek: Failed to seek in file since no file system is open.");
  EXPECT_EQ(fs.fileGetFileSize("x", &size).message, "Failed to get file size since no file system is open.");
  EXPECT_EQ(fs.makeDir("x", 0777).message, "Failed to create directory because no file system has been opened.");
  EXPECT_EQ(fs.changeDir("x").message, "Cannot cange directory because no file system has been opened.");
  EXPECT_EQ(fs.setDirectIo(true).message, "Cannot set direct IO because no file system has been opened.");
  // exists has no error to return, so it answers false even for the root and leaves the reason in
  // the log.
  EXPECT_FALSE(fs.exists("/"));
  EXPECT_EQ(fs.getCurrentDir(), "");
  EXPECT_EQ(fs.getOption("directIo"), 0);
  EXPECT_TRUE(log.contains("FileSystemUrl::exists: No file system."));
  EXPECT_TRUE(log.contains("FileSystemUrl::makeDir: No file system."));
}

TEST(FileSystem, CreateDirPath) {
  TemporaryFolder folder;
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  // Repeated slashes yield no empty folder names, and the current directory ends up in the deepest
  // folder.
  EXPECT_FALSE(fs.createDirPath("a//b///c", 0777).isError);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/a/b/c"));
  EXPECT_EQ(fs.getCurrentDir(), folder.path() + "/a/b/c/");
  // The access value is printed in decimal: octal 0777 is 7 * 64 + 7 * 8 + 7 = 511.
  EXPECT_EQ(fs.createDirPath("ftp://host", 0777).message,
            "createDirPath(ftp://host, access = 511) failed\n  - The directory path of this URL names no folder "
            "after the host.");
  EXPECT_EQ(fs.getOption("unknown"), 0);
}

// A file written through FileSystemUrl beyond 2 GiB is sparse and whole, as
// Python sees it.
TEST(FileSystemUrl, WritesBeyondTwoGigabytes) {
  TemporaryFolder folder;
  FileSystemUrl fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  ASSERT_FALSE(fs.fileOpen("sparse.bin", 1, 0777).isError);
  // The 64-bit literal matters, since 3 << 30 overflows a 32-bit int. The offset is 3221225477,
  // and three more bytes make a size of 3221225480.
  const int64_t offset = (int64_t{3} << 30) + 5;
  ASSERT_FALSE(fs.fileWrite("end", offset, 3).isError);
  ASSERT_FALSE(fs.fileClose().isError);
  std::string python;
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                        "import os, sys\nwith open(sys.argv[1], 'rb') as f:\n f.seek(-3, 2)\n"
                        " print(os.path.getsize(sys.argv[1]), f.read().decode())",
                        folder.file("sparse.bin")},
                       &python),
            0);
  EXPECT_EQ(python, std::to_string(offset + 3) + " end\n");
  int64_t size = 0;
  EXPECT_FALSE(fs.fileGetFileSize("sparse.bin", &size).isError);
  EXPECT_EQ(size, offset + 3);
  char tail[4] = {};
  ASSERT_FALSE(fs.fileOpen("sparse.bin", 0, 0777).isError);
  EXPECT_FALSE(fs.fileRead(tail, offset, 3).isError);
  EXPECT_STREQ(tail, "end");
  fs.fileClose();
}
