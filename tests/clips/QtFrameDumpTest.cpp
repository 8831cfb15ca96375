/*
 * Checks the listing line printed for a frame and the file written for it, either bare or wrapped
 * as a PICT picture. Both functions take a frame start record, which is built here by hand, and
 * writeFrameFile copies as many bytes from the open clip as that record's size field says.
 */
#include "QtTestSupport.h"

#include "clips/containers/ProResFrameDump.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace QtFrameDumpTests {

namespace {

using QtTests::readWhole;

// A frame start record as loadIcpfAtomHeader leaves it.
std::vector<unsigned char> frameStart(uint32_t size, unsigned char chroma, uint16_t height) {
  std::vector<unsigned char> record(24, 0);
  // The size is stored in host byte order, while width (0x0780 is 1920) and height are stored high
  // byte first.
  std::memcpy(record.data(), &size, 4);
  std::memcpy(record.data() + 4, "icpf", 4);
  std::memcpy(record.data() + 12, "kova", 4);
  record[16] = 0x07;
  record[17] = 0x80;
  record[18] = static_cast<unsigned char>(height >> 8);
  record[19] = static_cast<unsigned char>(height & 0xFF);
  record[20] = chroma;
  return record;
}

uint32_t be(const std::string& bytes, size_t at, int n) {
  uint32_t v = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended and flooding the higher bits with
  // ones.
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

TEST(QtFrameDump, ListingLine) {
  testing::internal::CaptureStdout();
  // Height 0x1438 must print as 1080, which is 0x0438, so the 0x1000 bit does not count. The
  // second offset needs more than 32 bits.
  printIcpfFrameLine(frameStart(123456, 0xC0, 0x1438).data(), 7, 4096);
  printIcpfFrameLine(frameStart(99, 0x80, 1080).data(), 8, 0x123456789ull);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "F0007             4096 0x000000001000       123456 'kova' 1920x1080 4:4:4\n"
            "F0008       4886718345 0x000123456789           99 'kova' 1920x1080 4:2:2\n");
}

TEST(QtFrameDump, WrappedAndBareFrames) {
  TestSupport::TemporaryFolder folder;
  const std::string frame(1000000, '\x5A');
  QtTests::writeWhole(folder.file("clip"), frame);
  const std::string format = folder.file("frame%03d.pict");
  struct Case {
    bool wrap;
    unsigned char chroma;
    size_t fileSize;
    const char* codec;
  } cases[] = {{true, 0xC0, 1000886, "ap4h"}, {true, 0x80, 1000886, "apch"}, {false, 0x80, 1000000, nullptr}};
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    // Reopening puts each case at the start of the clip. All cases write frame003.pict, and the
    // bare one comes last and is shorter, so its size check also shows that the previous content
    // is gone.
    FILE* clip = std::fopen(folder.file("clip").c_str(), "rb");
    ASSERT_EQ(writeFrameFile(clip, frameStart(1000000, c.chroma, 1080).data(), format.c_str(), 3, c.wrap), 0);
    std::fclose(clip);
    const std::string written = readWhole(folder.file("frame003.pict"));
    ASSERT_EQ(written.size(), c.fileSize);
    if (c.codec == nullptr) {
      EXPECT_EQ(written, frame);
      continue;
    }
    // The 16-bit picture size keeps only the low bits of the length after the 512-byte file
    // header: 1000886 - 512 = 1000374, or 0xF43B6, leaves 0x43B6.
    EXPECT_EQ(be(written, 512, 2), 0x43B6u);
    // Counts the bytes from offset 580 to the end of the frame: 168 before the frame at 748, plus
    // 1000000.
    EXPECT_EQ(be(written, 576, 4), 1000168u);
    EXPECT_EQ(written.substr(652, 4), c.codec);
    EXPECT_EQ(written.substr(748, frame.size()), frame);
    EXPECT_EQ(be(written, written.size() - 2, 2), 0x00FFu);
  }
  // Refused: a frame over 2 MiB, a name format that is not one integer, a short read.
  FILE* clip = std::fopen(folder.file("clip").c_str(), "rb");
  EXPECT_EQ(writeFrameFile(clip, frameStart(2097153, 0, 1080).data(), format.c_str(), 1, true), -2);
  EXPECT_EQ(writeFrameFile(clip, frameStart(10, 0, 1080).data(), folder.file("%s%d").c_str(), 1, true), -2);
  EXPECT_EQ(writeFrameFile(clip, frameStart(10, 0, 1080).data(), folder.file("plain").c_str(), 1, true), -2);
  // 2000000 is under the 2 MiB limit, so this call gets as far as reading, and the clip holds only
  // half of that.
  EXPECT_EQ(writeFrameFile(clip, frameStart(2000000, 0, 1080).data(), format.c_str(), 1, false), -2);
  std::fclose(clip);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERR: read frame (size 2000000)"), std::string::npos);
}

}  // namespace

}  // namespace QtFrameDumpTests
