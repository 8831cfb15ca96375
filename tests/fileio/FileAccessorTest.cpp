/*
 * Checks the two ways of reaching a file through memory on top of FileSystemUrl, and the aligned
 * memory block. The reading accessor loads the file, or just its start, when it opens and then
 * answers reads by offset or from a current position. The writing accessor lends out one block of
 * its buffer at a time, and the bytes reach the file on close. Both need the file system to have
 * its folder opened first, and both must give the file back on close, even after a failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fileio/BufferedMemBlockFileAccessor.h"
#include "fileio/DirectIoMemDescriptor.h"
#include "fileio/FileSystemUrl.h"
#include "fileio/SingleReadFileAccessor.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "tobel/StandardMemAllocator.h"

using namespace TestSupport;

namespace {

// Shared by the tests here; at namespace scope it outlives the accessors and blocks that keep
// using it.
Kova::Memory::StandardMemAllocator allocator;

}  // namespace

TEST(DirectIoMemDescriptor, AlignsAndZeroes) {
  Tobel::DirectIoMemDescriptor block(1000, allocator, true);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % 512, 0u);
  // 1512 is the 1000 bytes asked for plus one 512-byte alignment unit. The loop below reads
  // capacity() bytes from data(), so they must all be usable from the aligned address on.
  EXPECT_GE(block.capacity(), 1512u);
  for (uint64_t i = 0; i < block.capacity(); ++i) ASSERT_EQ(block.data()[i], 0);
}

TEST(SingleReadFileAccessor, ServesReadsFromMemory) {
  TemporaryFolder folder;
  writeFile(folder.file("f.bin"), "0123456789");
  FileSystemUrl fs;
  fs.openUrl(folder.path(), false, 0777);
  SingleReadFileAccessor accessor(&fs, allocator);
  ASSERT_FALSE(accessor.open("f.bin", 0, 0777).isError);
  EXPECT_EQ(accessor.getFileSize(), 10);
  char data[16] = {};
  EXPECT_FALSE(accessor.read(data, 6, 4).isError);
  EXPECT_STREQ(data, "6789");
  EXPECT_EQ(accessor.read(data, 6, 5).message, "Read over end of file.");
  EXPECT_FALSE(accessor.seek(0, 2).isError);
  EXPECT_EQ(accessor.getPosition(), 10);
  // With mode 2 the offset counts backwards from the end, so 1 lands on 10 - 1 = 9, where lseek
  // would go past the end.
  EXPECT_FALSE(accessor.seek(1, 2).isError);
  EXPECT_EQ(accessor.getPosition(), 9);
  EXPECT_EQ(accessor.seek(11, 0).message, "Illegal seek offset.");
  // Mode 1 is relative to the position: 9 - 10 = -1 is refused, and the position stays at 9.
  EXPECT_EQ(accessor.seek(-10, 1).message, "Illegal seek offset.");
  EXPECT_EQ(accessor.getPosition(), 9);
  // Offset -1 means the current position, so this asks for bytes 9 and 10 of a file that ends
  // after byte 9.
  EXPECT_EQ(accessor.read(data, -1, 2).message, "Read over end of file.");
  EXPECT_EQ(accessor.read(data, 11, 0).message, "Illegal seek offset.");
  // The offset is refused before the length matters; adding the two first would overflow int64_t.
  EXPECT_EQ(accessor.read(data, INT64_MAX, 1).message, "Illegal seek offset.");
  int64_t count = -1;
  EXPECT_EQ(accessor.tryRead(data, 8, 3, &count).message, "SingleReadFileAccessor::tryRead failed.");
  // tryRead does not shorten a request: 8 + 3 passes the end at 10, so it fails and leaves count
  // untouched.
  EXPECT_EQ(count, -1);
  EXPECT_FALSE(accessor.tryRead(data, 8, 2, &count).isError);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(accessor.close().isError);
  EXPECT_FALSE(fs.isOpen());
}

// With a limit only the file's start is held; reads inside, across and
// past it, sequential or at an offset, give the file's bytes, and the end
// of the file is still the end. The file stays open until close.
TEST(SingleReadFileAccessor, HeldLimitReadsTheRestFromTheFile) {
  TemporaryFolder folder;
  writeFile(folder.file("f.bin"), "0123456789");
  FileSystemUrl fs;
  fs.openUrl(folder.path(), false, 0777);
  SingleReadFileAccessor accessor(&fs, allocator);
  accessor.setHeldLimit(4);
  ASSERT_FALSE(accessor.open("f.bin", 0, 0777).isError);
  EXPECT_EQ(accessor.getFileSize(), 10);
  EXPECT_EQ(accessor.getHeldSize(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(accessor.getData()), 4), "0123");
  // The held part ends at offset 4, so {2, 5} takes "23" from memory and "456" from the file,
  // while {4, 6} starts exactly on the border.
  struct Case {
    int64_t offset, n;
    const char* bytes;
  } cases[] = {{1, 2, "12"}, {2, 5, "23456"}, {4, 6, "456789"}, {9, 1, "9"}, {0, 10, "0123456789"}};
  for (const Case& c : cases) {
    char data[16] = {};
    EXPECT_FALSE(accessor.readAt(data, c.offset, c.n).isError) << c.offset;
    EXPECT_STREQ(data, c.bytes) << c.offset;
  }
  char data[16] = {};
  EXPECT_EQ(accessor.readAt(data, 6, 5).message, "Read over end of file.");
  // Reading starts at 3 because offset 3 is passed here; the second read continues at 6, so the
  // pair crosses the border at 4 and ends at 9.
  EXPECT_FALSE(accessor.read(data, 3, 3).isError);
  EXPECT_FALSE(accessor.read(data + 3, 3).isError);
  EXPECT_STREQ(data, "345678");
  EXPECT_EQ(accessor.getPosition(), 9);
  EXPECT_FALSE(accessor.close().isError);
  EXPECT_FALSE(fs.isOpen());
  EXPECT_EQ(accessor.readAt(data, 5, 1).message, "Read over end of file.");
}

TEST(SingleReadFileAccessor, OpenFailures) {
  TemporaryFolder folder;
  SingleReadFileAccessor orphan(nullptr, allocator);
  EXPECT_EQ(orphan.open("x", 0, 0777).message, "No FileSystem.");
  FileSystemUrl fs;
  fs.openUrl(folder.path(), false, 0777);
  SingleReadFileAccessor accessor(&fs, allocator);
  EXPECT_NE(accessor.open("missing.dpx", 0, 0777).message.find("Could not open file"), std::string::npos);
  // An open that fails because a path component is a regular file.
  writeFile(folder.file("plain"), "x");
  EXPECT_NE(accessor.open("plain/inside.dpx", 0, 0777).message.find("Not a directory"), std::string::npos);

  const std::string sparse = folder.file("big.bin");
  // truncate sets the size without writing data, so the test gets a file of 2^31 bytes, the
  // smallest size refused, without filling it.
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                        "import sys\nwith open(sys.argv[1],'wb') as f:\n f.truncate(2**31)", sparse}),
            0);
  EXPECT_EQ(accessor.open("big.bin", 0, 0777).message,
            "File 'big.bin' has 2147483648 bytes; files of 2 GiB or more cannot be read.");
  // The file was closed again: the next one opens.
  writeFile(folder.file("small"), "ok");
  EXPECT_FALSE(accessor.open("small", 0, 0777).isError);
}

TEST(BufferedMemBlockFileAccessor, WritesBlocksBack) {
  TemporaryFolder folder;
  FileSystemUrl fs;
  fs.openUrl(folder.path(), false, 0777);
  BufferedMemBlockFileAccessor accessor(&fs, allocator);
  ASSERT_FALSE(accessor.open("out.bin", 0, false, 1, 0777).isError);
  EXPECT_EQ(accessor.open("other.bin", 0, false, 1, 0777).message,
            "Current file must be closed before opening a new one.");
  ASSERT_FALSE(accessor.reserveBuffer(300).isError);
  uint8_t* block = nullptr;
  ASSERT_FALSE(accessor.getBlock(&block, 0, 100).isError);
  EXPECT_EQ(accessor.getBlock(&block, 100, 10).message,
            "Failed to get a file mem block: there is an unreleased block");
  std::memset(block, 'a', 100);
  accessor.releaseBlock();
  // Bytes 100 to 199 are never lent out, yet the file must have them as zeros between the two
  // blocks.
  ASSERT_FALSE(accessor.getBlock(&block, 200, 100).isError);
  std::memset(block, 'b', 100);
  accessor.releaseBlock();
  EXPECT_EQ(accessor.getBlock(&block, 250, 100).message,
            "Attempt to overwrite reserved memory bounds (auto-grow not enabled).");
  // A refused request also clears the caller's pointer, so the block released earlier cannot be
  // written by mistake.
  EXPECT_EQ(block, nullptr);
  ASSERT_FALSE(accessor.close().isError);
  EXPECT_FALSE(accessor.close().isError);
  EXPECT_EQ(readFile(folder.file("out.bin")), std::string(100, 'a') + std::string(100, '\0') + std::string(100, 'b'));

  ASSERT_FALSE(accessor.open("empty.bin", 0, false, 1, 0777).isError);
  EXPECT_FALSE(accessor.close().isError);
  EXPECT_TRUE(std::filesystem::exists(folder.file("empty.bin")));
  EXPECT_EQ(readFile(folder.file("empty.bin")), "");
}

TEST(BufferedMemBlockFileAccessor, GrowsAndUpdates) {
  TemporaryFolder folder;
  FileSystemUrl fs;
  fs.openUrl(folder.path(), false, 0777);
  BufferedMemBlockFileAccessor accessor(&fs, allocator);
  ASSERT_FALSE(accessor.open("grown.bin", 0, true, 1, 0777).isError);
  uint8_t* block = nullptr;
  // Nothing is reserved here, so the buffer must grow as blocks are requested and keep what
  // earlier blocks hold. The pointer is fetched anew each time, since growing may move the buffer.
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(accessor.getBlock(&block, i * 1000, 1000).isError);
    std::memset(block, '0' + i, 1000);
    accessor.releaseBlock();
  }
  ASSERT_FALSE(accessor.close().isError);
  const std::string grown = readFile(folder.file("grown.bin"));
  ASSERT_EQ(grown.size(), 10000u);
  EXPECT_EQ(grown.substr(0, 1), "0");
  EXPECT_EQ(grown.substr(9999), "9");

  writeFile(folder.file("update.bin"), "0123456789");
  ASSERT_FALSE(accessor.open("update.bin", 10, false, 2, 0777).isError);
  ASSERT_FALSE(accessor.getBlock(&block, 2, 3).isError);
  // Mode 2 loads the existing bytes, so a block shows the file's content before it is changed and
  // the bytes around it survive the write back.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "234");
  std::memcpy(block, "abc", 3);
  accessor.releaseBlock();
  ASSERT_FALSE(accessor.close().isError);
  EXPECT_EQ(readFile(folder.file("update.bin")), "01abc56789");
}

TEST(BufferedMemBlockFileAccessor, FailedWriteBackStillClosesTheFile) {
  LogCapture log;
  FileSystemUrl fs;
  // On Linux, /dev/full accepts an open but fails each write for lack of space, which makes the
  // write back in close fail.
  fs.openUrl("/dev", false, 0777);
  BufferedMemBlockFileAccessor accessor(&fs, allocator);
  ASSERT_FALSE(accessor.open("full", 0, false, 1, 0777).isError);
  accessor.reserveBuffer(1 << 16);
  uint8_t* block = nullptr;
  accessor.getBlock(&block, 0, 1 << 16);
  accessor.releaseBlock();
  const ErrorValue result = accessor.close();
  EXPECT_EQ(result.message.substr(0, 35), "Writing buffer back to file failed.");
  EXPECT_TRUE(log.contains("close: Writing buffer back to file failed."));
  // The file system holds one open file at a time, so this open succeeds only if the failed close
  // still released the first.
  EXPECT_FALSE(fs.fileOpen("null", 1, 0777).isError);
  fs.fileClose();
}
