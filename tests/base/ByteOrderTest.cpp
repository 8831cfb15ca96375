/*
 * Checks that integers and floats are read and written in a stated byte order whatever the host's
 * own order and the address. Loads run on a fixed byte pattern with known results, stores are
 * compared byte by byte or read back through the loads, and floats are checked by their bit
 * patterns.
 */
#include "base/ByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace ByteOrderTest {

// Eight distinct bytes one past an aligned start, so every access is unaligned.
struct OddBytes {
  alignas(8) uint8_t storage[16] = {};
  // Points into this object's own storage, so a copied OddBytes would still refer to the
  // original's bytes.
  uint8_t* at = storage + 1;
  OddBytes() {
    const uint8_t pattern[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::copy(pattern, pattern + 8, at);
  }
};

TEST(ByteOrder, LoadsEachWidthInEitherOrderAtAnyAlignment) {
  const OddBytes b;
  EXPECT_EQ(Kova::loadBig16(b.at), 0x0123u);
  EXPECT_EQ(Kova::loadBig32(b.at), 0x01234567u);
  EXPECT_EQ(Kova::loadBig64(b.at), 0x0123456789ABCDEFull);
  EXPECT_EQ(Kova::loadLittle16(b.at), 0x2301u);
  EXPECT_EQ(Kova::loadLittle32(b.at), 0x67452301u);
  EXPECT_EQ(Kova::loadLittle64(b.at), 0xEFCDAB8967452301ull);
  // A set top bit stays a value bit: no sign spreads into the result.
  EXPECT_EQ(Kova::loadBig16(b.at + 4), 0x89ABu);
  EXPECT_EQ(Kova::loadBig32(b.at + 4), 0x89ABCDEFu);
}

// The fill value 0x5A acts as a guard: the stores cover positions 1 to 8, so 0, 9 and 10 must keep
// it.
TEST(ByteOrder, StoresWriteExactlyTheirOwnBytes) {
  std::array<uint8_t, 11> out{};
  out.fill(0x5A);
  Kova::storeBig32(out.data() + 1, 0x01234567u);
  Kova::storeLittle16(out.data() + 5, 0xABCDu);
  Kova::storeBig16(out.data() + 7, 0x89EFu);
  EXPECT_EQ(out, (std::array<uint8_t, 11>{0x5A, 0x01, 0x23, 0x45, 0x67, 0xCD, 0xAB, 0x89, 0xEF, 0x5A, 0x5A}));

  uint8_t wide[17] = {};
  Kova::storeBig64(wide + 1, 0x0123456789ABCDEFull);
  Kova::storeLittle64(wide + 9, 0x0123456789ABCDEFull);
  EXPECT_EQ(Kova::loadBig64(wide + 1), 0x0123456789ABCDEFull);
  EXPECT_EQ(wide[1], 0x01);
  EXPECT_EQ(wide[9], 0xEF);
  EXPECT_EQ(Kova::loadLittle64(wide + 9), 0x0123456789ABCDEFull);
}

TEST(ByteOrder, SwappedLoadsFollowTheFlagAndFloatsKeepTheirBits) {
  const OddBytes b;
  // The flag asks for a swap relative to the host. Passing hostLittle therefore reads big-endian
  // on either kind of host, and !hostLittle reads little-endian.
  const bool hostLittle = std::endian::native == std::endian::little;
  EXPECT_EQ(Kova::loadSwapped32(b.at, hostLittle), 0x01234567u);
  EXPECT_EQ(Kova::loadSwapped32(b.at, !hostLittle), 0x67452301u);
  EXPECT_EQ(Kova::loadSwapped16(b.at, hostLittle), 0x0123u);
  EXPECT_EQ(Kova::loadSwapped16(b.at, !hostLittle), 0x2301u);

  const uint8_t bigOneAndHalf[4] = {0x3F, 0xC0, 0x00, 0x00};
  const uint8_t littleMinusTwo[4] = {0x00, 0x00, 0x00, 0xC0};
  EXPECT_EQ(Kova::loadBigFloat(bigOneAndHalf), 1.5f);
  EXPECT_EQ(Kova::loadLittleFloat(littleMinusTwo), -2.0f);
  EXPECT_EQ(Kova::loadSwappedFloat(bigOneAndHalf, hostLittle), 1.5f);

  uint8_t out[4];
  Kova::storeBigFloat(out, -2.0f);
  EXPECT_EQ(Kova::loadBig32(out), 0xC0000000u);
  Kova::storeLittleFloat(out, 1.5f);
  EXPECT_EQ(Kova::loadLittle32(out), 0x3FC00000u);
}

}  // namespace ByteOrderTest
