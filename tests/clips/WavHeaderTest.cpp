// The WAV header of an exported sound channel: fields from the clip's sound
// descriptor and the sizes patched in once the samples are written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "MxfLogCapture.h"
#include "clips/mxf/KovaMxfFile.h"
#include "clips/mxfmeta/KovaMxfWavHeader.h"

namespace WavHeaderTests {

using namespace ClipTests;

namespace {

// Goes from the last byte to the first, so the byte at the lowest address ends up lowest: 2C 00
// gives 44. At most four bytes fit the result.
uint32_t le(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// Builds a header from a rate and a sample width, and keeps the return code for the test to check.
// It owns the block and releases it with free, also after a failed build, which may already have
// handed one over; freeing a null pointer does nothing.
struct Header {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  int32_t code = 0;
  Header(uint32_t numerator, uint32_t denominator, uint32_t bits) {
    kovamxf_file_t file;
    file.audio_rate[0] = numerator;
    file.audio_rate[1] = denominator;
    file.bits_per_sample = bits;
    code = kovamxf_audio_build_wav_header(&bytes, &size, &file);
  }
  ~Header() { std::free(bytes); }
};

}  // namespace

TEST(WavHeader, FieldsFromTheSoundDescriptor) {
  struct Case {
    uint32_t rate[2];
    uint32_t bits;
    // Expected values for one channel: the block is the width rounded up to whole bytes, and the
    // byte rate is sample rate times block. 48000000/1001 is 47952.05, cut to 47952, and times 3
    // that is 143856.
    uint32_t sample_rate, byte_rate, block_align;
  };
  const Case cases[] = {
      {{48000, 1}, 24, 48000, 144000, 3},
      {{48000, 1}, 16, 48000, 96000, 2},
      {{48000000, 1001}, 24, 47952, 143856, 3},
      // 20-bit samples are stored in three bytes.
      {{48000, 1}, 20, 48000, 144000, 3},
      {{96000, 1}, 32, 96000, 384000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate[0]) + "/" + std::to_string(c.rate[1]) + " " + std::to_string(c.bits));
    Header h(c.rate[0], c.rate[1], c.bits);
    ASSERT_EQ(h.code, 0);
    // The fixed offsets read below all lie within these 44 bytes.
    ASSERT_EQ(h.size, 44u);
    const uint8_t* b = h.bytes;
    EXPECT_EQ(std::memcmp(b, "RIFF", 4), 0);
    // This size and the data size at byte 40 stay zero until the sample count is known.
    EXPECT_EQ(le(b + 4, 4), 0u);
    EXPECT_EQ(std::memcmp(b + 8, "WAVEfmt ", 8), 0);
    // In the WAV format, 16 is the length of the fmt chunk; the two fields after it are format 1
    // for PCM and the channel count.
    EXPECT_EQ(le(b + 16, 4), 16u);
    EXPECT_EQ(le(b + 20, 2), 1u);
    EXPECT_EQ(le(b + 22, 2), 1u);
    EXPECT_EQ(le(b + 24, 4), c.sample_rate);
    EXPECT_EQ(le(b + 28, 4), c.byte_rate);
    EXPECT_EQ(le(b + 32, 2), c.block_align);
    // Keeps the true width: 20-bit sound says 20 here although each sample takes three bytes.
    EXPECT_EQ(le(b + 34, 2), c.bits);
    EXPECT_EQ(std::memcmp(b + 36, "data", 4), 0);
    EXPECT_EQ(le(b + 40, 4), 0u);
  }
}

TEST(WavHeader, SampleCountSetsBothSizes) {
  // The RIFF size is the data size plus 36, the 44-byte header without its first 8 bytes. At 24
  // bits the largest count is 1431655753, whose RIFF size is exactly 0xffffffff. The last case, 2
  // to the power of 32, would turn into 0 if the count were cut to 32 bits.
  struct Case {
    uint32_t bits;
    uint64_t samples;
    int32_t code;
    uint32_t data, riff;
  };
  const Case cases[] = {
      {24, 1000, 0, 3000, 3036},
      {24, 0, 0, 0, 36},
      {16, 1000, 0, 2000, 2036},
      // The largest count whose sizes still fit, and the first that does not:
      // refused rather than wrapped into a short file.
      {24, (0xffffffffull - 36) / 3, 0, uint32_t((0xffffffffull - 36) / 3 * 3), uint32_t((0xffffffffull - 36) / 3 * 3 + 36)},
      {24, (0xffffffffull - 36) / 3 + 1, KOVAMXF_ERR_PARAM, 0, 0},
      {24, 0x100000000ull, KOVAMXF_ERR_PARAM, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.samples) + " samples");
    MxfLogCapture log;
    Header h(48000, 1, c.bits);
    ASSERT_EQ(h.code, 0);
    EXPECT_EQ(kovamxf_audio_update_wav_sample_count(h.bytes, h.size, c.samples), c.code);
    // After a refusal both sizes are still the zeros of the freshly built header.
    EXPECT_EQ(le(h.bytes + 40, 4), c.data);
    EXPECT_EQ(le(h.bytes + 4, 4), c.riff);
    // Checked in both directions: the message must appear on a refusal and must not appear on
    // success. The log is new in each round, so earlier messages do not count.
    EXPECT_EQ(log.saw("do not fit a WAV file"), c.code != 0);
  }
}

TEST(WavHeader, RefusesMissingArgumentsAndUnusableRates) {
  MxfLogCapture log;
  kovamxf_file_t file;
  file.audio_rate[0] = 48000;
  file.audio_rate[1] = 1;
  file.bits_per_sample = 24;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // Each call leaves out one pointer and keeps the other two valid, so each check is reached on
  // its own.
  EXPECT_EQ(kovamxf_audio_build_wav_header(nullptr, &size, &file), KOVAMXF_ERR_PARAM);
  EXPECT_EQ(kovamxf_audio_build_wav_header(&bytes, nullptr, &file), KOVAMXF_ERR_PARAM);
  EXPECT_EQ(kovamxf_audio_build_wav_header(&bytes, &size, nullptr), KOVAMXF_ERR_PARAM);
  // None of the refused calls stored a block, so there is nothing to free.
  EXPECT_EQ(bytes, nullptr);
  EXPECT_TRUE(log.saw("Error: kovamxf_audio_build_wav_header called with NULL pointer"));
  EXPECT_EQ(kovamxf_audio_update_wav_sample_count(nullptr, 44, 1), KOVAMXF_ERR_PARAM);
  EXPECT_TRUE(log.saw("Error: kovamxf_audio_update_wav_sample_count called with NULL pointer"));

  // The block is handed over before the rate is checked; the size is not set.
  for (uint32_t bits : {0u, 24u}) {
    // One bad value a round: zero bits with a denominator of 1, then 24 bits with a denominator of
    // 0.
    Header h(48000, bits ? 0 : 1, bits);
    EXPECT_EQ(h.code, KOVAMXF_ERR_INVALID);
    EXPECT_NE(h.bytes, nullptr);
    EXPECT_EQ(h.size, 0u);
  }
  // Comes from the round with 24 bits; the log has been open since the start of the test.
  EXPECT_TRUE(log.saw("Error: kovamxf_audio_build_wav_header found sample rate denominator == 0"));
}

}  // namespace WavHeaderTests
