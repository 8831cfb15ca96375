/*
 * Checks a CRC-32 calculator against zlib, byte-order readers and writers against each other, and
 * a reader of binary calibration buffers against buffers assembled here. A helper struct writes a
 * whole buffer with the byte-order functions and seals it with zlib's checksum, so the reader is
 * not tested with its own CRC code. The reader takes a buffer and either fills a record or throws
 * a signal, which a small wrapper turns into a plain code. Any change to a built buffer needs a
 * new seal unless a CRC error is wanted.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "colorcore/maths/cicByteOrder.h"
#include "colorcore/maths/cicCrcCalculator.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/errors/cicSignal.h"

using namespace CameraImageCore;

TEST(CrcCalculator, AgreesWithZlib) {
  CrcCalculator crc;
  EXPECT_EQ(crc.compute("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc.compute("", 0), 0u);
  // The fixed seed gives the same bytes in each run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  std::vector<unsigned char> bytes(100000);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  for (size_t length : {size_t{1}, size_t{255}, size_t{4097}, bytes.size()}) {
    EXPECT_EQ(crc.compute(bytes.data(), length), ::crc32(0L, bytes.data(), length)) << length;
  }
  // update over pieces equals one pass.
  uint32_t running = 0xFFFFFFFFu;
  // update works on the raw register: the caller starts it with all ones and inverts the result at
  // the end, which compute does by itself.
  running = crc.update(running, bytes.data(), 1000);
  running = crc.update(running, bytes.data() + 1000, 3000);
  EXPECT_EQ(running ^ 0xFFFFFFFFu, crc.compute(bytes.data(), 4000));
}

TEST(ByteOrder, ReadsAndWritesBothOrders) {
  uint8_t buffer[8];
  // Writers and readers return the position after the value, so calls can be chained. The low byte
  // 0x46, 'F', comes first in little-endian order, which gives "FLVK".
  EXPECT_EQ(writeLE32(buffer, 0x4B564C46u), buffer + 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "FLVK");
  writeBE32(buffer, 0x4B564C46u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "KVLF");
  writeLE64(buffer, 0x0102030405060708ull);
  uint64_t big = 0;
  readBE64(buffer, big);
  EXPECT_EQ(big, 0x0807060504030201ull);
  writeLE32Float(buffer, -1.5f);
  float f = 0;
  EXPECT_EQ(readLE32Float(buffer, f), buffer + 4);
  EXPECT_EQ(f, -1.5f);
  uint16_t v16 = 0;
  writeBE16(buffer, 0xABCD);
  readLE16(buffer, v16);
  EXPECT_EQ(v16, 0xCDAB);
}

namespace {

// A calibration buffer as a display maker would write it, checksummed by zlib.
struct CalibrationBuffer {
  // The size adds up as 7 header bytes, four levels of 4 + 36 + 21 * 9 = 229 bytes, and 4 CRC
  // bytes: 7 + 916 + 4 = 927.
  std::vector<unsigned char> bytes = std::vector<unsigned char>(927, 0);

  CalibrationBuffer(uint16_t version, uint16_t type, uint8_t levels) {
    uint8_t* p = bytes.data();
    p = writeLE16(p, 927);
    p = writeLE16(p, version);
    p = writeLE16(p, type);
    p = writeLE8(p, levels);
    // Four levels are written whatever the count field says, so a wrong count is the only thing
    // wrong with such a buffer.
    for (int level = 0; level < 4; ++level) {
      p = writeLE32(p, 100 + 100 * level);
      // Multiples of 0.25 are exact in a float, so the tests can compare the values read back with
      // ==.
      for (int m = 0; m < 9; ++m) p = writeLE32Float(p, m % 4 == 0 ? 1.0f + level : 0.25f * m);
      for (int knot = 0; knot < 21; ++knot) {
        for (int c = 0; c < 3; ++c) {
          p = writeLE16(p, static_cast<uint16_t>(knot * 204 + c));
          p = writeLE8(p, static_cast<uint8_t>(knot * 12 + level));
        }
      }
    }
    seal();
  }
  // The CRC covers the first 923 bytes and is stored little-endian behind them, so this must run
  // after the last change to those bytes.
  void seal() { writeLE32(bytes.data() + 923, ::crc32(0L, bytes.data(), 923)); }
};

int readCode(DisplayCalibrationV3& record, const std::vector<unsigned char>& bytes, size_t size,
             int expected) {
  try {
    record.read(bytes.data(), size, expected);
  } catch (const CicSignal& s) {
    return s.code();
  }
  return 0;
}

}  // namespace

TEST(DisplayCalibrationV3, ReadsAValidBuffer) {
  DisplayCalibrationV3 record;
  CalibrationBuffer buffer(10, 7, 4);
  ASSERT_EQ(readCode(record, buffer.bytes, 927, 927), 0);
  EXPECT_EQ(record.version, 10);
  EXPECT_EQ(record.type, 7);
  // dataType is 2 although the buffer's type field holds 7; the two are separate.
  EXPECT_EQ(record.dataType, 2u);
  EXPECT_EQ(record.levels[2].level, 300);
  EXPECT_EQ(record.levels[2].matrix[0], 3.0);
  EXPECT_EQ(record.levels[2].matrix[1], 0.25);
  EXPECT_EQ(record.levels[1].curves[2].x[20], 20 * 204 + 2);
  EXPECT_EQ(record.levels[3].curves[0].y[5], 5 * 12 + 3);
}

TEST(DisplayCalibrationV3, RefusedBuffersLeaveTheRecordUntouched) {
  struct Case {
    const char* what;
    uint16_t version;
    uint8_t levels;
    bool breakCrc;
    size_t size;
    int expectedSize;
    int code;
  };
  const Case cases[] = {
      {"crc", 3, 4, true, 927, 0, 10},
      {"version 11", 11, 4, false, 927, 0, 9},
      {"three levels", 3, 3, false, 927, 0, 3},
      {"size field", 3, 4, false, 927, 926, 3},
      {"short buffer", 3, 4, false, 926, 0, 3},
  };
  for (const Case& c : cases) {
    DisplayCalibrationV3 record;
    CalibrationBuffer buffer(c.version, 5, c.levels);
    // Byte 925 lies inside the stored CRC, so the contents stay valid and only the checksum
    // disagrees.
    if (c.breakCrc) buffer.bytes[925] ^= 1;
    EXPECT_EQ(readCode(record, buffer.bytes, c.size, c.expectedSize), c.code) << c.what;
    // Version 2 and type 1 are the values of a new record and differ from those in the buffers, so
    // even a partial write before a refusal would show.
    EXPECT_EQ(record.version, 2) << c.what;
    EXPECT_EQ(record.type, 1) << c.what;
    EXPECT_EQ(record.levels[0].level, 0) << c.what;
    EXPECT_EQ(record.levels[0].matrix[0], 1.0) << c.what;
  }
  // expectedSize 0 still takes the version from the buffer.
  DisplayCalibrationV3 record;
  CalibrationBuffer buffer(4, 5, 4);
  // The size field now says 12, which is ignored when the expected size is 0. The field lies under
  // the CRC, hence the new seal.
  writeLE16(buffer.bytes.data(), 12);
  buffer.seal();
  EXPECT_EQ(readCode(record, buffer.bytes, 927, 0), 0);
  EXPECT_EQ(record.version, 4);
}
