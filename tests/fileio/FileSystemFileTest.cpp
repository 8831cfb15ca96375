/*
 * Runs the disk file systems and the path helpers on real files in a temporary folder. Typically a
 * test opens that folder as the current directory, works with names relative to it and compares
 * the outcome with what the standard library, find or Python sees. The typed test puts
 * FileSystemDirectFile and FileSystemFileStream through the same steps, so both must give the same
 * bytes and messages there. Open mode 0 reads, 1 writes and 2 updates an existing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fileio/FileSystemDirectFile.h"
#include "fileio/FileSystemFileStream.h"
#include "fileio/PathOperations.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

// None of these folders has to exist, since the path is handled as text. A leading ".." drops one
// folder, but just once: from /a/b/, "../../c" removes b and appends the remaining "../c", which
// gives /a/../c/. Backslashes become slashes, an empty path changes nothing, and the result ends
// in a slash.
TEST(FileSystemFile, ChangeDirIsTextual) {
  struct Case {
    const char* start;
    const char* path;
    const char* result;
  } cases[] = {
      {"/a/b/", "/x/y", "/x/y/"},     {"/a/b/", "../c", "/a/c/"},    {"/a/b/", "..", "/a/"},
      {"/a/b/", "../../c", "/a/../c/"}, {"/a/b/", "c\\d", "/a/b/c/d/"}, {"/a/b/", "", "/a/b/"},
      {"/a/b/", "e", "/a/b/e/"}, {"/a/b/", "../", "/a/"},
  };
  for (const Case& c : cases) {
    FileSystemDirectFile fs;
    fs.changeDir(c.start);
    EXPECT_FALSE(fs.changeDir(c.path).isError);
    EXPECT_EQ(fs.getCurrentDir(), c.result) << c.path;
  }
}

TEST(FileSystemFile, FolderWorkResolvesAgainstCurrentDir) {
  TemporaryFolder folder;
  LogCapture log;
  FileSystemDirectFile fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  EXPECT_FALSE(fs.makeDir("made/deep", 0777).isError);
  EXPECT_FALSE(fs.makeDir("made", 0777).isError);
  EXPECT_TRUE(fs.exists("made/deep"));
  writeFile(folder.file("plain"), "12345");
  EXPECT_NE(fs.makeDir("plain", 0777).message.find("makeDir(): Failed to create directory"), std::string::npos);
  // The start value -1 shows that the call really wrote a size. A missing file sets it to 0 and
  // does not leave the earlier 5.
  int64_t size = -1;
  EXPECT_FALSE(fs.fileGetFileSize("plain", &size).isError);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(fs.fileGetFileSize("missing", &size).message, "File not found.");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(fs.fileGetFileSize("", &size).message, "No file name specified.");

  writeFile(folder.path() + "/made/deep/f", "x");
  EXPECT_FALSE(fs.removeDir("made", false).isError);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/made"));
  // The count includes the top folder: made, made/deep and made/deep/f make 3.
  EXPECT_TRUE(log.contains("remove_directories(" + folder.path() + "/made) removed 3 dirs and files."));
  // Removing the root is refused, also when it is spelled /.//, so comparing with "/" alone would
  // not be enough.
  EXPECT_NE(fs.removeDir("/", false).message.find("Failed to remove directory '/'."), std::string::npos);
  EXPECT_NE(fs.removeDir("/.//", false).message.find("never removed"), std::string::npos);
}

// Sizes above 2 GiB come through whole, as Python sees them.
TEST(FileSystemFile, SparseFileSizeMatchesPython) {
  TemporaryFolder folder;
  const std::string path = folder.file("sparse.bin");
  // Truncating upwards gives 3 * 2^30 + 7 = 3221225479 bytes without writing them. That is above
  // 2147483647, the largest signed 32-bit value.
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                        "import sys\nwith open(sys.argv[1],'wb') as f:\n f.truncate(3*2**30+7)", path}),
            0);
  std::string expected;
  runProgram({pythonInterpreter(), "-c", "import os,sys; print(os.path.getsize(sys.argv[1]))", path}, &expected);
  FileSystemDirectFile fs;
  fs.openUrl(folder.path(), false, 0777);
  int64_t size = 0;
  ASSERT_FALSE(fs.fileGetFileSize("sparse.bin", &size).isError);
  EXPECT_EQ(std::to_string(size) + "\n", expected);
}

template <class FS>
class LocalFileSystem : public ::testing::Test {};
using LocalFileSystems = ::testing::Types<FileSystemDirectFile, FileSystemFileStream>;
TYPED_TEST_SUITE(LocalFileSystem, LocalFileSystems);

TYPED_TEST(LocalFileSystem, OpenReadWrite) {
  TemporaryFolder folder;
  TypeParam fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  ASSERT_FALSE(fs.fileOpen("f.bin", 1, 0777).isError);
  EXPECT_EQ(fs.getFileName(), folder.file("f.bin"));
  EXPECT_EQ(fs.fileOpen("g.bin", 1, 0777).message,
            "File '" + folder.file("f.bin") + "' is still open. Did you forget to close it?");
  EXPECT_FALSE(fs.fileWrite("0123456789", 0, 10).isError);
  EXPECT_FALSE(fs.fileWrite("ab", 4, 2).isError);
  EXPECT_FALSE(fs.fileClose().isError);
  EXPECT_EQ(readFile(folder.file("f.bin")), "0123ab6789");

  char data[16] = {};
  ASSERT_FALSE(fs.fileOpen("f.bin", 0, 0777).isError);
  EXPECT_FALSE(fs.fileRead(data, 2, 3).isError);
  // Offset -1 reads on from the current position. The first read took bytes 2 to 4, "23a", so this
  // one gets "b6" from 5 and 6, and the zeroed buffer ends the string.
  EXPECT_FALSE(fs.fileRead(data + 3, -1, 2).isError);
  EXPECT_STREQ(data, "23ab6");
  // fileRead must deliver the full count, and bytes 8 to 12 run past the end of a 10-byte file.
  // fileTryRead accepts a short read, such as the 3 bytes left at offset 7, but reports an error
  // when nothing is left.
  EXPECT_TRUE(fs.fileRead(data, 8, 5).isError);
  fs.fileClose();
  ASSERT_FALSE(fs.fileOpen("f.bin", 0, 0777).isError);
  int64_t count = -1;
  EXPECT_FALSE(fs.fileTryRead(data, 7, 10, &count).isError);
  EXPECT_EQ(count, 3);
  fs.fileClose();
  ASSERT_FALSE(fs.fileOpen("f.bin", 0, 0777).isError);
  EXPECT_NE(fs.fileTryRead(data, 10, 5, &count).message.find("Failed to read from file '" + folder.file("f.bin") + "'."),
            std::string::npos);
  fs.fileClose();

  // Update mode overwrites in place.
  ASSERT_FALSE(fs.fileOpen("f.bin", 2, 0777).isError);
  // This read moves the position to the end, so the write has to go back to offset 0, and the
  // other eight bytes must survive.
  EXPECT_FALSE(fs.fileRead(data, 0, 10).isError);
  EXPECT_FALSE(fs.fileWrite("XY", 0, 2).isError);
  fs.fileClose();
  EXPECT_EQ(readFile(folder.file("f.bin")), "XY23ab6789");

  EXPECT_EQ(fs.fileOpen("f.bin", 3, 0777).message, "Unknown mode for opening file.");
  EXPECT_TRUE(fs.fileOpen("missing.bin", 2, 0777).isError);
  EXPECT_EQ(fs.fileOpen("", 0, 0777).message, "No file name specified.");
  EXPECT_EQ(fs.fileOpen(nullptr, 0, 0777).message, "Empty file name.");
}

TEST(FileSystemDirectFile, Messages) {
  TemporaryFolder folder;
  writeFile(folder.file("f.bin"), "abc");
  LogCapture log;
  FileSystemDirectFile fs;
  fs.openUrl(folder.path(), false, 0777);
  EXPECT_EQ(fs.fileOpen("missing.bin", 2, 0777).message,
            "Could not open file '" + folder.file("missing.bin") + "' (No such file or directory).");
  char data[8];
  ASSERT_FALSE(fs.fileOpen("f.bin", 0, 0777).isError);
  // Asking for zero bytes succeeds in both calls. fileTryRead then leaves count alone, so it is
  // still -1 and a caller cannot rely on getting 0.
  EXPECT_FALSE(fs.fileRead(data, 0, 0).isError);
  int64_t count = -1;
  EXPECT_FALSE(fs.fileTryRead(data, 0, 0, &count).isError);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(fs.fileTryRead(data, 3, 1, &count).message, "Failed to read from file '" + folder.file("f.bin") + "'.");
  EXPECT_EQ(fs.fileWrite("x", -1, 1).message, "Failed to write to file '" + folder.file("f.bin") + "'.");
  fs.fileClose();
  fs.setDirectIo(true);
  EXPECT_EQ(fs.getOption("directIo"), 1);
  ASSERT_FALSE(fs.fileOpen("w.bin", 1, 0777).isError);
  EXPECT_TRUE(log.contains("fileOpen: direct write has no effect with PEXOR_USES_FILE."));
  EXPECT_FALSE(fs.fileWrite("w", 0, 1).isError);
  fs.fileClose();
  EXPECT_EQ(readFile(folder.file("w.bin")), "w");
}

// Names are UTF-8 bytes on disk, as find and Python list them.
TEST(FileSystemDirectFile, Utf8NamesMatchFind) {
  TemporaryFolder folder;
  FileSystem::setUtf8FileNames(true);
  FileSystemDirectFile fs;
  // Spelled as UTF-8 bytes, so the source encoding does not matter. A hex escape swallows hex
  // digits that follow it, so the next character must not be 0-9 or a-f.
  const std::string name = "K\xC3\xA4se \xE2\x82\xAC.dpx";
  ASSERT_FALSE(fs.openUrl(folder.path() + "/\xC3\xB6rdner", true, 0777).isError);
  ASSERT_FALSE(fs.fileOpen(name.c_str(), 1, 0777).isError);
  fs.fileClose();
  std::string listed;
  runProgram({"find", folder.path(), "-type", "f", "-printf", "%P\n"}, &listed);
  EXPECT_EQ(listed, "\xC3\xB6rdner/" + name + "\n");
  std::string python;
  runProgram({pythonInterpreter(), "-c", "import os,sys; print(os.listdir(sys.argv[1])[0])",
              folder.path() + "/\xC3\xB6rdner"},
             &python);
  EXPECT_EQ(python, name + "\n");
  FileSystem::setUtf8FileNames(false);
}

TEST(PathOperations, FolderHelpers) {
  TemporaryFolder folder;
  std::filesystem::create_directories(folder.path() + "/a/b");
  writeFile(folder.path() + "/a/b/shot.DPX", "1");
  writeFile(folder.path() + "/a/top.dpx", "2");
  writeFile(folder.path() + "/a/notes.txt", "3");
  std::string found;
  // The last argument limits the search to the given folder itself: shot.DPX lies two levels down
  // and is then missed, while b lies directly in a. Folders match as well as files.
  EXPECT_TRUE(findFileInTree(folder.path(), "shot.DPX", found, false));
  EXPECT_EQ(found, folder.path() + "/a/b/shot.DPX");
  EXPECT_FALSE(findFileInTree(folder.path(), "shot.DPX", found, true));
  EXPECT_TRUE(findFileInTree(folder.path() + "/a", "b", found, true));
  EXPECT_FALSE(findFileInTree(folder.path() + "/missing", "x", found, false));
  std::list<std::string> files;
  EXPECT_FALSE(listFilesInTree(folder.path(), files, true, ".dpx").isError);
  files.sort();
  EXPECT_EQ(files, (std::list<std::string>{folder.path() + "/a/b/shot.DPX", folder.path() + "/a/top.dpx"}));
  files.clear();
  listFilesInTree(folder.path() + "/a", files, false, "");
  EXPECT_EQ(files.size(), 2u);

  std::string target;
  EXPECT_FALSE(copyAsHiddenFile(folder.path() + "/a/top.dpx", target, false, true).isError);
  EXPECT_EQ(target, folder.path() + "/a/.top.dpx");
  EXPECT_EQ(readFile(target), "2");
  // target still holds the path of the first copy, so this copy meets an existing file; 17 is
  // EEXIST on Linux. With the third argument true the old content is replaced.
  EXPECT_EQ(copyAsHiddenFile(folder.path() + "/a/notes.txt", target, false, false).code, 17);
  EXPECT_FALSE(copyAsHiddenFile(folder.path() + "/a/notes.txt", target, true, false).isError);
  EXPECT_EQ(readFile(target), "3");
  EXPECT_FALSE(setFileVisible(target, false).isError);
  EXPECT_TRUE(setFileVisible(target, true).isError);
  EXPECT_TRUE(isPathWritable(folder.path() + "/a/top.dpx"));
  EXPECT_TRUE(isPathWritable(folder.path() + "/a/new.dpx"));
  EXPECT_FALSE(isPathWritable(folder.path() + "/missing/new.dpx"));
}
