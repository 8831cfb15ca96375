/*
 * Checks reading and writing of gzip and bzip2 files against the command line tools, in both
 * directions, and then the limits of seeking and the handling of damaged files. The first test
 * goes through FileSystemUrl with compression switched on, the others use FileSystemBgzFile
 * directly. A folder is opened first, then one file at a time, and an offset of -1 means going on
 * from the current position.
 */
#include <gtest/gtest.h>

#include <string>

#include "fileio/FileSystemBgzFile.h"
#include "fileio/FileSystemUrl.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

std::string sample(size_t size) {
  std::string bytes(size, '\0');
  // Repeats a nine-character text so the data compresses well, and shifts it every 1000 bytes so
  // that a read from the wrong place is likely to show: byte 1000 is 'o' + 1 = 'p'.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>("look-data"[i % 9] + (i / 1000) % 7);
  return bytes;
}

std::string readAll(FileSystem& fs, const std::string& name, size_t size) {
  std::string back(size, '\0');
  // EXPECT is used because ASSERT needs a function returning void. The size must not exceed the
  // unpacked length, since fileRead reports a short read as an error.
  EXPECT_FALSE(fs.fileOpen(name.c_str(), 0, 0777).isError) << name;
  EXPECT_FALSE(fs.fileRead(back.data(), -1, static_cast<int64_t>(size)).isError) << name;
  fs.fileClose();
  return back;
}

}  // namespace

TEST(FileSystemBgzFile, WrittenFilesPassTheToolsAndToolFilesReadBack) {
  TemporaryFolder folder;
  const std::string bytes = sample(200000);
  FileSystemUrl fs;
  fs.setUseCompressedFile(true);
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  // The ending picks the format without regard to case: .bz2 gives bzip2, and the other names,
  // even plain, give gzip.
  for (const char* name : {"frames.gz", "frames.bz2", "FRAMES.BZ2", "plain"}) {
    ASSERT_FALSE(fs.fileOpen(name, 1, 0777).isError) << name;
    ASSERT_FALSE(fs.fileWrite(bytes.data(), 0, 1000).isError);
    // Continues at byte 1000, so two writes of different size must join into one valid stream.
    ASSERT_FALSE(fs.fileWrite(bytes.data() + 1000, -1, static_cast<int64_t>(bytes.size()) - 1000).isError);
    ASSERT_FALSE(fs.fileClose().isError);
  }
  std::string out;
  EXPECT_EQ(runProgram({"gzip", "-t", folder.file("frames.gz"), folder.file("plain")}), 0);
  EXPECT_EQ(runProgram({"bzip2", "-t", folder.file("frames.bz2"), folder.file("FRAMES.BZ2")}), 0);
  EXPECT_EQ(runProgram({"zcat", folder.file("frames.gz")}, &out), 0);
  EXPECT_EQ(out, bytes);
  out.clear();
  EXPECT_EQ(runProgram({"bzcat", folder.file("FRAMES.BZ2")}, &out), 0);
  EXPECT_EQ(out, bytes);

  writeFile(folder.file("tool"), bytes);
  // -k keeps the source file, which the bzip2 call below still needs.
  ASSERT_EQ(runProgram({"gzip", "-9", "-k", folder.file("tool")}), 0);
  ASSERT_EQ(runProgram({"bzip2", "-k", folder.file("tool")}), 0);
  EXPECT_EQ(readAll(fs, "tool.gz", bytes.size()), bytes);
  EXPECT_EQ(readAll(fs, "tool.bz2", bytes.size()), bytes);
}

TEST(FileSystemBgzFile, SeeksAndOffsets) {
  TemporaryFolder folder;
  const std::string bytes = sample(5000);
  writeFile(folder.file("s"), bytes);
  ASSERT_EQ(runProgram({"gzip", "-k", folder.file("s")}), 0);
  ASSERT_EQ(runProgram({"bzip2", "-k", folder.file("s")}), 0);
  FileSystemBgzFile fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  char part[10];
  for (const char* name : {"s.gz", "s.bz2"}) {
    ASSERT_FALSE(fs.fileOpen(name, 0, 0777).isError);
    // An offset positions the stream before the read.
    ASSERT_FALSE(fs.fileRead(part, 100, 10).isError) << name;
    EXPECT_EQ(std::string(part, 10), bytes.substr(100, 10));
    ASSERT_FALSE(fs.fileSeek(1000, 0).isError);
    ASSERT_FALSE(fs.fileRead(part, -1, 10).isError);
    EXPECT_EQ(std::string(part, 10), bytes.substr(1000, 10));
    // The last read ended at 1010, so a relative seek of 10 reaches 1020.
    ASSERT_FALSE(fs.fileSeek(10, 1).isError);
    ASSERT_FALSE(fs.fileRead(part, -1, 10).isError);
    EXPECT_EQ(std::string(part, 10), bytes.substr(1020, 10));
    EXPECT_TRUE(fs.fileRead(part, 4995, 10).isError) << name;  // short read
    ASSERT_FALSE(fs.fileClose().isError);
    EXPECT_EQ(fs.getFileName(), folder.file(name));
  }
  ASSERT_FALSE(fs.fileOpen("s.bz2", 0, 0777).isError);
  ASSERT_FALSE(fs.fileRead(part, -1, 10).isError);
  // The position is 10 after the read, and a bzip2 stream can only be unpacked forwards, so going
  // to 5 is refused.
  EXPECT_EQ(fs.fileSeek(5, 0).message, "Backward seeking not supported.");
  EXPECT_EQ(fs.fileSeek(0, 2).message, "Cannot SEEK_END on current opened file.");
  EXPECT_EQ(fs.fileSeek(0, 7).message, "No seek mode specified.");
  EXPECT_EQ(fs.fileOpen("s.gz", 0, 0777).message,
            "File '" + folder.file("s.bz2") + "' is still open. Did you forget to close it?");
  fs.fileClose();
  ASSERT_FALSE(fs.fileOpen("s.gz", 0, 0777).isError);
  // Seeking from the end fails for gzip too, but with another message than for bzip2.
  EXPECT_EQ(fs.fileSeek(0, 2).message, "Bad offset 0.");
  ASSERT_FALSE(fs.fileSeek(4998, 0).isError);
  int64_t got = -1;
  // Unlike fileRead, fileTryRead accepts a short result: 2 bytes remain after 4998. Once none
  // remain, it reports an error and sets the count to 0.
  ASSERT_FALSE(fs.fileTryRead(part, -1, 10, &got).isError);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(fs.fileTryRead(part, -1, 10, &got).message, "gzread could not read any bytes.");
  EXPECT_EQ(got, 0);
  fs.closeUrl();
  EXPECT_EQ(fs.getFileName(), "");
}

TEST(FileSystemBgzFile, RefusesUpdateModeAndFailsCleanlyOnDamagedFiles) {
  TemporaryFolder folder;
  const std::string bytes = sample(50000);
  writeFile(folder.file("d"), bytes);
  ASSERT_EQ(runProgram({"gzip", "-k", folder.file("d")}), 0);
  ASSERT_EQ(runProgram({"bzip2", "-k", folder.file("d")}), 0);
  FileSystemBgzFile fs;
  ASSERT_FALSE(fs.openUrl(folder.path(), false, 0777).isError);
  EXPECT_TRUE(fs.fileOpen("d.gz", 2, 0777).isError);
  EXPECT_EQ(fs.fileOpen("d.gz", 3, 0777).message, "Unknown mode for opening file.");
  EXPECT_EQ(fs.fileOpen("missing.bz2", 0, 0777).message,
            "BZ2_bzopen(" + folder.file("missing.bz2") + ",rb) failed.");
  for (const char* name : {"d.gz", "d.bz2"}) {
    const std::string whole = readFile(folder.file(name));
    // Keeping the first half leaves the header intact, so the open succeeds and the damage must be
    // reported by the read.
    writeFile(folder.file(std::string("cut-") + name), whole.substr(0, whole.size() / 2));
    std::string back(bytes.size(), '\0');
    ASSERT_FALSE(fs.fileOpen((std::string("cut-") + name).c_str(), 0, 0777).isError);
    EXPECT_TRUE(fs.fileRead(back.data(), -1, static_cast<int64_t>(back.size())).isError) << name;
    fs.fileClose();
  }
}
