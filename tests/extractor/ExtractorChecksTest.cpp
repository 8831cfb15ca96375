// The checksum report and the look-file support test by camera family and
// type.
#include <gtest/gtest.h>

#include <cstring>

#include "ExtractorTestSupport.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

KovaRawMeta::KovaFileHeaderV3 cameraHeader(uint32_t family, uint16_t product, uint16_t subProduct) {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  header.setU32(356, family);
  header.setU16(780, product);
  header.setU16(782, subProduct);
  std::memset(header.bytes + 736, 0, 32);
  return header;
}

}  // namespace

TEST(ExtractorChecks, ChecksumReportIsSilentWithoutCounts) {
  MetaDataExtractor extractor;
  ExtractorTest::Messages messages(extractor);
  EXPECT_EQ(extractor.resetCrcCounters(), 0);
  for (uint64_t total : {0ull, 100ull, ~0ull}) extractor.reportCrcCheck(total);
  EXPECT_TRUE(messages.all().empty());
}

TEST(ExtractorChecks, LookFileSupportByFamilyAndType) {
  // Sub-product bit 5 names "ZQJ" and bit 0 "Vorn 4:3" for products 1 to 5;
  // bit 2 "QJ" alone is no KLF2 camera.
  const struct {
    uint32_t family;
    uint16_t product;
    uint16_t subProduct;
    bool expected;
  } cases[] = {
      {0xFFFFFFFFu, 1, 1 << 5, false},  // family not set
      {5, 1, 0xFFFF, false},            // type word not set
      {5, 1, 0, true},                  // KORIN, any type
      {4, 1, 0, true},                  // VESTA TIKO
      {2, 1, 1 << 5, true},             // VESTA ZQJ
      {2, 1, 1 << 2, false},            // VESTA QJ
      {2, 1, 0, false},                 // VESTA, no option
      {8, 1, 1 << 0, true},             // VESTA JZ 4:3
      {8, 1, 1 << 5, true},             // VESTA JZ ZQJ
      {8, 1, 1 << 1, false},            // VESTA JZ VQ
      {1, 1, 1 << 5, false},            // T41
      {3, 1, 1 << 5, true},             // VESTA 80 contains VESTA
  };
  for (const auto& c : cases)
    EXPECT_EQ(MetaDataExtractor::hasLookFileSupport(cameraHeader(c.family, c.product, c.subProduct)), c.expected)
        << c.family << " " << c.subProduct;
}
