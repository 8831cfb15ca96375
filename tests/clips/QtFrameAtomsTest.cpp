/*
 * Feeds hand-built atoms to the two frame atom loaders through in-memory streams and checks the
 * record, the return code and the file position. For the admd loader, 0 covers both a loaded
 * record and an absent one, and record[0] tells them apart: it holds the atom size or 0. A return
 * of -2 means that the atom could not be read.
 */
#include "QtTestSupport.h"

#include "clips/qtmeta/QtFrameAtoms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace QtFrameAtomsTests {

namespace {

using QtTests::be32;

// A stdio stream over the bytes.
struct Stream {
  // The stream reads straight from data's storage, so data must be declared, and thus constructed,
  // before file; the destructor body closes the stream while data still exists.
  explicit Stream(const std::string& bytes) : data(bytes), file(fmemopen(data.data(), data.size(), "rb")) {}
  ~Stream() {
    if (file != nullptr) std::fclose(file);
  }
  std::string data;
  FILE* file;
};

std::string admd(uint32_t size, const std::string& type = "admd") {
  std::string atom = be32(size) + type + "KOVA";
  // Counting words make each position recognisable. They may overshoot the size, and the cut below
  // trims them: admd(15) grows to 16 bytes and loses one.
  for (uint32_t i = 0; atom.size() < size; ++i) atom += be32(0x01020300 + i);
  return atom.substr(0, std::max<size_t>(size, 8));
}

TEST(QtFrameAtoms, AdmdRecords) {
  uint32_t record[67];
  {
    Stream s(admd(268));
    ASSERT_EQ(loadAdmdAtom(s.file, record), 0);
    EXPECT_EQ(record[0], 268u);
    EXPECT_EQ(std::memcmp(&record[2], "KOVA", 4), 0);
    EXPECT_EQ(record[3], 0x01020300u);
    EXPECT_EQ(record[66], 0x01020300u + 63);
  }
  {
    Stream s(admd(40));
    ASSERT_EQ(loadAdmdAtom(s.file, record), 0);
    // 40 bytes are 10 words: size, type, "KOVA" and the counters 0 to 6. The other 57 words of the
    // record must read as all ones.
    EXPECT_EQ(record[9], 0x01020306u);
    for (int i = 10; i < 67; ++i) EXPECT_EQ(record[i], 0xFFFFFFFFu) << i;
  }
  struct Missing {
    std::string bytes;
  } missing[] = {{admd(16, "free")}, {be32(0) + "admd"}, {be32(300) + "admd" + std::string(292, 'x')}};
  for (const Missing& m : missing) {
    Stream s(m.bytes);
    // A stale nonzero value shows that the loader itself clears the size.
    record[0] = 7;
    EXPECT_EQ(loadAdmdAtom(s.file, record), 0);
    EXPECT_EQ(record[0], 0u);
    EXPECT_EQ(std::ftell(s.file), 8);  // the payload is not read
  }
  // Sizes leaving no payload, a payload cut short, and 269.
  testing::internal::CaptureStdout();
  for (uint32_t size : {1u, 8u}) {
    Stream s(be32(size) + "admd" + std::string(300, 'x'));
    EXPECT_EQ(loadAdmdAtom(s.file, record), -2) << size;
    EXPECT_EQ(record[0], 0u);
    EXPECT_EQ(std::ftell(s.file), 8);
  }
  {
    // The size field promises 100 bytes but the stream ends after 60.
    Stream s(admd(100).substr(0, 60));
    EXPECT_EQ(loadAdmdAtom(s.file, record), -2);
  }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERR: failed to read admd atom info\n"), std::string::npos);
  Stream tooBig(be32(269) + "admd" + std::string(300, 'x'));
  EXPECT_EQ(loadAdmdAtom(tooBig.file, record), 0);
  EXPECT_EQ(record[0], 0u);
  Stream nine(admd(15));
  EXPECT_EQ(loadAdmdAtom(nine.file, record), 0);
  EXPECT_EQ(record[0], 15u);
}

TEST(QtFrameAtoms, IcpfHeader) {
  unsigned char record[24];
  Stream whole(be32(5000) + "icpf" + std::string(16, '\x11'));
  ASSERT_EQ(loadIcpfAtomHeader(whole.file, record), 0);
  uint32_t size = 0;
  std::memcpy(&size, record, 4);
  EXPECT_EQ(size, 5000u);
  EXPECT_EQ(std::memcmp(record + 4, "icpf", 4), 0);
  testing::internal::CaptureStdout();
  // Eight header bytes and "abc" make 11, the offset that the message reports.
  Stream cut(be32(5000) + "icpf" + "abc");
  EXPECT_EQ(loadIcpfAtomHeader(cut.file, record), -2);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERR: failed to read icpf atom (at file offset 11)"),
            std::string::npos);
}

}  // namespace

}  // namespace QtFrameAtomsTests
