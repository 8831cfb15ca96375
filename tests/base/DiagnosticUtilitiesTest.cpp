/*
 * Covers the helpers used for diagnostics: aligned allocation, shortening of file and function
 * names, hex dumps and test patterns. The dumps and the verbose fill print to stdout, so the tests
 * capture it and leave out the addresses, which differ between runs. The allocation tests instead
 * check the relation between the raw block and the aligned pointer, because the caller frees the
 * block and uses the other.
 */
#include "base/DiagnosticUtilities.h"

#include "base/ErrorValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(AllocateAligned, AlignedLiesAboveBlockOnAMultipleOfTheAlignment) {
  for (size_t alignment : {1u, 2u, 16u, 64u, 4096u}) {
    SCOPED_TRACE(alignment);
    void* block = nullptr;
    void* aligned = nullptr;
    ErrorValue result = allocateAligned(&block, &aligned, 100, alignment);
    ASSERT_EQ(result.isError, 0);
    const auto b = reinterpret_cast<uintptr_t>(block);
    const auto a = reinterpret_cast<uintptr_t>(aligned);
    EXPECT_EQ(a % alignment, 0u);
    // Strictly above, even when the block is already aligned, so with an alignment of 1 the result
    // is block + 1.
    EXPECT_GT(a, b);
    EXPECT_LE(a, b + alignment);
    static_cast<unsigned char*>(aligned)[99] = 1;  // the last byte fits inside the block
    std::free(block);
  }
}

TEST(AllocateAligned, AnAlreadyAlignedBlockMovesAWholeAlignmentUp) {
  // The C heap hands out 16-byte aligned blocks on this platform.
  void* block = nullptr;
  void* aligned = nullptr;
  ASSERT_EQ(allocateAligned(&block, &aligned, 32, 16).isError, 0);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  EXPECT_EQ(static_cast<char*>(aligned), static_cast<char*>(block) + 16);
  std::free(block);
}

// Both pointers start out non-null, so the null checks prove that the failing call wrote them.
// SIZE_MAX - 7 plus 64 overflows size_t, and the message shows that size as the signed value -8.
TEST(AllocateAligned, FailureGivesNullPointersAndTheMessage) {
  void* block = &block;
  void* aligned = &aligned;
  ErrorValue result = allocateAligned(&block, &aligned, SIZE_MAX - 7, 64);
  EXPECT_EQ(result.isError, 1);
  EXPECT_EQ(result.message, "Failed to allocate aligned mem ((size = -8) + (align = 64)).");
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(aligned, nullptr);

  // 48 is not a power of two, and that is an error even for a small size.
  ErrorValue odd = allocateAligned(&block, &aligned, 10, 48);
  EXPECT_EQ(odd.isError, 1);
  EXPECT_EQ(aligned, nullptr);
}

// Both kinds of slash separate, also when mixed, and the text after the last one is returned. A
// trailing slash therefore gives an empty name, as does null.
TEST(DiagnosticText, FileNameOnly) {
  EXPECT_EQ(fileNameOnly("C:\\clips\\a.mov"), "a.mov");
  EXPECT_EQ(fileNameOnly("/abc"), "abc");
  EXPECT_EQ(fileNameOnly("dir/sub\\x.cpp"), "x.cpp");
  EXPECT_EQ(fileNameOnly("plain"), "plain");
  EXPECT_EQ(fileNameOnly("dir/"), "");
  EXPECT_EQ(fileNameOnly(nullptr), "");
}

// The text is cut at the first '(' and then reduced to what follows the last space before it,
// which removes return type and calling convention. Without a parenthesis the text comes back
// whole, spaces included.
TEST(DiagnosticText, FunctionNameOnly) {
  EXPECT_EQ(functionNameOnly("void __cdecl Gui::Object::update(int a, int b)"),
            "Gui::Object::update");
  EXPECT_EQ(functionNameOnly("main(void)"), "main");
  EXPECT_EQ(functionNameOnly("no parenthesis here"), "no parenthesis here");
  EXPECT_EQ(functionNameOnly(""), "");
  EXPECT_EQ(functionNameOnly(nullptr), "");
  // The search for '(' gives up after 10000 characters.
  const std::string longName = std::string(10000, 'x') + "(int)";
  EXPECT_EQ(functionNameOnly(longName.c_str()), longName);
}

// The dump lines without their leading address.
std::vector<std::string> dumpLines(void (*dump)(const unsigned char*, size_t, size_t,
                                                const unsigned char*),
                                   const std::vector<unsigned char>& data, size_t count,
                                   size_t at) {
  testing::internal::CaptureStdout();
  dump(data.data(), data.size(), count, data.data() + at);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < out.size()) {
    const size_t end = out.find('\n', begin);
    const std::string line = out.substr(begin, end - begin);
    // Keeps the line from its "[+" offset on and drops the address before it.
    lines.push_back(line.substr(line.find(" [+") + 1));
    begin = end + 1;
  }
  return lines;
}

// Each byte equals the low byte of its own offset, so a dump line shows directly whether it starts
// in the right place.
std::vector<unsigned char> countingBytes(size_t size) {
  std::vector<unsigned char> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i);
  return data;
}

// The window starts half its size before the position: 100 - 16 = 84 = 0x54. Near the ends it is
// shifted to stay inside the buffer: position 5 starts at 0, and position 990 starts at 1000 - 32
// = 968 = 0x3c8.
TEST(HexDump, WindowIsPlacedAroundThePosition) {
  const std::vector<unsigned char> data = countingBytes(1000);
  EXPECT_EQ(dumpLines(printHexBytes, data, 32, 100),
            (std::vector<std::string>{
                "[+0054]:   54 55 56 57  58 59 5a 5b  5c 5d 5e 5f  60 61 62 63",
                "[+0064]:   64 65 66 67  68 69 6a 6b  6c 6d 6e 6f  70 71 72 73"}));
  EXPECT_EQ(dumpLines(printHexBytes, data, 32, 5).front().substr(0, 8), "[+0000]:");
  EXPECT_EQ(dumpLines(printHexBytes, data, 32, 990).front().substr(0, 8), "[+03c8]:");
}

TEST(HexDump, GroupingsOfPairsAndFours) {
  const std::vector<unsigned char> data = countingBytes(16);
  EXPECT_EQ(dumpLines(printHexWords, data, 16, 0).front(),
            "[+0000]:   0001 0203  0405 0607  0809 0a0b  0c0d 0e0f");
  EXPECT_EQ(dumpLines(printHexLongs, data, 16, 0).front(),
            "[+0000]:   00010203  04050607  08090a0b  0c0d0e0f");
}

// Missing bytes are padded so that short lines are as wide as full ones. A full line of single
// bytes has 50 characters after the offset and four bytes take 11, leaving 39 spaces; for pairs it
// is 42 - 7 = 35.
TEST(HexDump, ShortLastLineStopsAtTheBufferEnd) {
  const std::vector<unsigned char> data = countingBytes(20);
  EXPECT_EQ(dumpLines(printHexBytes, data, 64, 0),
            (std::vector<std::string>{
                "[+0000]:   00 01 02 03  04 05 06 07  08 09 0a 0b  0c 0d 0e 0f",
                "[+0010]:   10 11 12 13" + std::string(39, ' ')}));
  const std::vector<unsigned char> tiny = countingBytes(3);
  EXPECT_EQ(dumpLines(printHexWords, tiny, 16, 0).front(),
            "[+0000]:   0001 02" + std::string(35, ' '));
}

// The step comes before the start value. From 250 in steps of 3 the bytes run 250, 253, 256 which
// wraps to 0, then 3. A start too wide for the element is cut as well: 0x10001 becomes 1.
TEST(TestPattern, ValuesWrapInTheElementWidth) {
  uint8_t bytes[4];
  EXPECT_EQ(fillTestPattern8(bytes, 4, 3, 250, 0), 4u);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{250, 253, 0, 3}));

  uint16_t words[3];
  fillTestPattern16(words, 3, 0x8000, 0x10001, 0);
  EXPECT_EQ(std::vector<uint16_t>(words, words + 3), (std::vector<uint16_t>{1, 0x8001, 1}));

  int32_t longs[3];
  fillTestPattern32(longs, 3, 0x80000000u, 0x7FFFFFFFu, 0);
  EXPECT_EQ(std::vector<int32_t>(longs, longs + 3),
            (std::vector<int32_t>{INT32_MAX, -1, INT32_MAX}));
}

TEST(TestPattern, VerboseFillPrintsItsArgumentsCutToTheElementWidth) {
  uint8_t bytes[2];
  testing::internal::CaptureStdout();
  fillTestPattern8(bytes, 2, 0x105, 0x1FF, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // The buffer address in the middle varies, so the tail and the beginning are checked separately.
  // 0x105 is printed as 5 and 0x1FF as 255.
  EXPECT_EQ(out.substr(out.find(",  Size")), ",  Size = 2,  Inc = 5,  Start = 255\n");
  EXPECT_EQ(out.rfind("FillTstPatB:  Buff = ", 0), 0u);
}

}  // namespace
