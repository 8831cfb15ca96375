/*
 * Checks the CRC-32 calculator on the standard nine-digit check string, in one pass and in two
 * chunks, and on an empty input given as null.
 */
#include <gtest/gtest.h>

#include <string>

#include "colorcore/maths/cicCrcCalculator.h"

using namespace CameraImageCore;

namespace {

TEST(CrcCalculator, CheckValueAndChunks) {
  const std::string text = "123456789";
  CrcCalculator crc;
  EXPECT_EQ(crc.compute(text.data(), text.size()), 0xCBF43926u);
  uint32_t running = crc.update(0xFFFFFFFFu, text.data(), 4);
  running = crc.update(running, text.data() + 4, text.size() - 4);
  EXPECT_EQ(running ^ 0xFFFFFFFFu, 0xCBF43926u);
  EXPECT_EQ(crc.compute(nullptr, 0), 0u);
}

}  // namespace
