/*
 * Checks the POSIX file accessor at offsets that need more than 32 bits, and its open modes and
 * error texts. The first test writes into a sparse file, lets Python confirm the bytes and the
 * length, then reads them back through the accessor. The second takes one accessor through closed,
 * writing, appending and truncating, and a further one through reading, comparing the message of
 * each refused call. Its steps build on each other, as the file's content carries over.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "base/ErrorValue.h"
#include "fileio/DiskFileAccessorPosix.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;
using KovaFileIO::DiskFileAccessorPosix;

namespace {

// Gives the message of a thrown ErrorValue, or an empty string if nothing was thrown. Other
// exception types pass through and fail the test.
std::string thrown(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorValue& error) {
    return error.message;
  }
  return "";
}

}  // namespace

TEST(DiskFileAccessorPosix, ReadsAndWritesBeyondFourGiB) {
  TemporaryFolder folder;
  const std::string path = folder.file("sparse.bin");
  // truncate only sets the length, so the 5 GiB take up almost no disk space on a file system with
  // sparse files.
  ASSERT_EQ(runProgram({"truncate", "-s", "5G", path}), 0);
  // An offset cut to 32 bits would land at 12345 instead, and Python would not find the text at
  // the full position.
  const int64_t far = (int64_t{1} << 32) + 12345;
  {
    // Opened without the truncate flag, so the file must keep its 5 GiB, which Python's final
    // tell() checks. The block closes the writer before Python reads.
    DiskFileAccessorPosix writer(path, DiskFileAccessorPosix::kWrite);
    writer.seekForWrite(far, 0);
    writer.write("beyond", 6);
    EXPECT_EQ(writer.tellForWrite(), far + 6);
  }
  std::string python;
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                        "import sys\nf=open(sys.argv[1],'rb')\nf.seek(int(sys.argv[2]))\nsys.stdout.write(f.read(6).decode())\n"
                        "f.seek(0,2)\nprint(f.tell())",
                        path, std::to_string(far)},
                       &python),
            0);
  EXPECT_EQ(python, "beyond" + std::to_string(int64_t{5} << 30) + "\n");

  DiskFileAccessorPosix reader(path, DiskFileAccessorPosix::kRead);
  // Starting two bytes early takes in two zeros of the unwritten hole ahead of the six letters,
  // which fills the 8-byte buffer.
  reader.seekForRead(far - 2, 0);
  char bytes[8] = {};
  reader.read(bytes, 8);
  EXPECT_EQ(reader.getLastReadCount(), 8u);
  EXPECT_EQ(std::string(bytes, 8), std::string("\0\0beyond", 8));
  reader.seekForRead(0, 2);
  EXPECT_EQ(reader.tellForRead(), int64_t{5} << 30);
  // Reading at the end of the file is not an error; it shows as a count of 0.
  reader.read(bytes, 8);
  EXPECT_EQ(reader.getLastReadCount(), 0u);
  // Seeking beyond the end is allowed as well, and the position is kept as asked.
  reader.seekForRead(int64_t{6} << 30, 0);
  EXPECT_EQ(reader.tellForRead(), int64_t{6} << 30);
}

TEST(DiskFileAccessorPosix, ModesAndFailures) {
  TemporaryFolder folder;
  const std::string path = folder.file("new.bin");
  DiskFileAccessorPosix file;
  EXPECT_EQ(file.tellForRead(), 0);
  EXPECT_EQ(thrown([&] { file.open(path, 3); }), "unsupported mode 3 in DiskFileAccessorPosix");
  EXPECT_EQ(thrown([&] { file.open(path, 0); }), "unsupported mode 0 in DiskFileAccessorPosix");
  EXPECT_EQ(thrown([&] { file.open(folder.file("none/x"), 1); }),
            "Could not open file '" + folder.file("none/x") + "'. Error Code: 2");
  // The state is checked before the buffer is touched, so a null pointer can be passed here.
  EXPECT_EQ(thrown([&] { file.read(nullptr, 1); }), "Could not read from file: no file open");
  EXPECT_EQ(thrown([&] { file.close(); }), "Could not close file: file not open");

  file.open(path, DiskFileAccessorPosix::kWrite);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // A newly created file is readable and writable by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The refused second open must leave the first one intact, as the writes below still use it.
  EXPECT_EQ(thrown([&] { file.open(path, 2); }), "Could not open file '" + path + "', file already open");
  file.write("hello", 5);
  // A write of no bytes is accepted and adds nothing to the content.
  file.write("", 0);
  EXPECT_EQ(thrown([&] { file.read(nullptr, 1); }), "Could not read from file: file is open in write only");
  EXPECT_EQ(thrown([&] { file.seekForRead(0, 0); }), "Could not seek in file: file is open in write only");
  file.close();

  file.open(path, DiskFileAccessorPosix::kWrite | DiskFileAccessorPosix::kAppend);
  file.write(" world", 6);
  file.close();
  EXPECT_EQ(readFile(path), "hello world");
  file.open(path, DiskFileAccessorPosix::kWrite | DiskFileAccessorPosix::kTruncate);
  file.close();
  EXPECT_EQ(readFile(path), "");

  DiskFileAccessorPosix reader(path, DiskFileAccessorPosix::kRead);
  EXPECT_EQ(thrown([&] { reader.write("x", 1); }), "Could not write to file: file is open in read only");
  EXPECT_EQ(thrown([&] { reader.seekForWrite(0, 0); }), "Could not seek in file: file is open in read only");
  EXPECT_EQ(thrown([&] { reader.seekForRead(-1, 0); }), "Could not seek in file '" + path + "'.");
  // The position is still 0 after the failed seek, so five bytes back from it is before the start
  // of the file.
  EXPECT_EQ(thrown([&] { reader.seekForRead(-5, 1); }), "Could not seek in file '" + path + "'.");
}
