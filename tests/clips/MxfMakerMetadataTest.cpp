// The maker's metadata of generated clips: camera header, LUTs, look-file
// information, video parameters, design data, metadata generations and the
// per-frame camera header.
#include <gtest/gtest.h>

#include <cstring>

#include "ClipFixture.h"

namespace MxfMakerMetadataTests {

using namespace ClipTests;

namespace {

constexpr uint32_t kCompressed = KOVAMXF_OPEN_ACCEPT_COMPRESSED;

// Builds the word from bytes, lowest first, so the result does not depend on the host's byte order
// or on alignment: c0 5d 00 00 gives 24000. The casts come before the shifts because p[3] << 24
// could overflow a signed int.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The generator's camera header of a generation: byte i is i * 7 + generation.
uint8_t headerByte(size_t i, int generation) { return uint8_t(i * 7 + size_t(generation)); }

}  // namespace

// LUT and video parameter words are read as native integers, which passes only if they are in host
// order; the camera header and the descriptor go through le32, as their bytes stay little-endian.
TEST(MxfMakerMetadata, ColourProcessingItemsAreReadInHostOrder) {
  MemoryFile file(makeClip(R"({"frames": 2, "channels": 0, "colour_space": "rec2020.d65.gamma24"})"));
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr);
  uint8_t header[4096];
  ASSERT_EQ(kovamxf_get_clip_kova_4k_header(clip.get(), header), 0);
  EXPECT_EQ(header[0], headerByte(0, 0));
  EXPECT_EQ(header[4095], headerByte(4095, 0));
  // The ramp would leave 124 in byte 420 (420 * 7 = 2940, modulo 256), so this field is written
  // over it: 24000 is 0x5dc0, low byte 0xc0.
  EXPECT_EQ(le32(header + 420), 24000u);

  const uint8_t* lut = nullptr;
  uint8_t descriptor[192];
  ASSERT_EQ(kovamxf_get_clip_lut(clip.get(), 0, &lut, descriptor), 0);
  uint32_t word = 0;
  std::memcpy(&word, lut + 12, 4);
  EXPECT_EQ(word, 5u);
  uint16_t grid = 0, sample = 0;
  std::memcpy(&grid, lut + 24, 2);
  EXPECT_EQ(grid, 3);
  // The samples follow a 28-byte fixed part and a variable part whose length is at byte 26,
  // rounded up to a multiple of 4. Adding 31 is 28 plus 3 for the rounding: a length of 9 gives
  // 40.
  uint32_t data = (uint32_t(lut[26] | lut[27] << 8) + 31) & ~3u;
  std::memcpy(&sample, lut + data + 2 * 10, 2);
  EXPECT_EQ(sample, 130);  // sample i holds i * 13 + lut index
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(descriptor), 8), "KOVLUT3D");
  EXPECT_EQ(le32(descriptor + 8), 1u);
  EXPECT_EQ(le32(descriptor + 16), 192u);
  EXPECT_STREQ(reinterpret_cast<const char*>(descriptor + 36), "Warm Look");
  EXPECT_STREQ(reinterpret_cast<const char*>(descriptor + 100), "rec2020.d65.gamma24");
  EXPECT_EQ(le32(descriptor + 164), 0xffffffffu);
  EXPECT_EQ(le32(descriptor + 168), 164u + 12u);  // 3 x 3 x 3 x 3 samples of 2 bytes, rounded to 4
  EXPECT_EQ(le32(descriptor + 176), 140u);
  EXPECT_EQ(le32(descriptor + 184), 11u);
  // The index names a slot, not a position in a packed list: slot 2 is filled while slot 1 is
  // empty, which is a different error from slot 4, outside the range. The descriptor may be null
  // when it is not wanted.
  ASSERT_EQ(kovamxf_get_clip_lut(clip.get(), 2, &lut, nullptr), 0);
  EXPECT_EQ(kovamxf_get_clip_lut(clip.get(), 1, &lut, nullptr), KOVAMXF_ERR_NOT_AVAILABLE);
  EXPECT_EQ(kovamxf_get_clip_lut(clip.get(), 4, &lut, nullptr), KOVAMXF_ERR_PARAM);

  const uint32_t* values = nullptr;
  ASSERT_EQ(kovamxf_get_clip_video_params(clip.get(), &values), 0);
  EXPECT_EQ(values[0], 1000u);
  EXPECT_EQ(values[18], 1018u);
  const uint8_t* design = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(kovamxf_get_clip_lut_design_data(clip.get(), &design, &length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(design), 12), "design-data-");
  EXPECT_EQ(length, 32u);
  const uint8_t* look = nullptr;
  ASSERT_EQ(kovamxf_get_clip_look_information(clip.get(), &look), 0);
  EXPECT_EQ(le16(look + 8), 9);
  EXPECT_EQ(le16(look + 74), 11);
  const uint8_t* raw = nullptr;
  // Success here is the item's length in bytes, not the 0 that the getters above return.
  EXPECT_EQ(kovamxf_get_clip_metadata_ref(clip.get(), 0, &raw), 4096);
  EXPECT_EQ(raw[1], headerByte(1, 0));
  EXPECT_EQ(kovamxf_get_clip_metadata_size(clip.get(), 4), 0);
}

// Generations count from 0, so three of them end at 2. In the second case generation 2 lacks the
// colour set and the reader has to fall back to 1, for the camera header and the LUT alike.
TEST(MxfMakerMetadata, TheNewestGenerationHoldingTheSetWins) {
  struct Case {
    const char* config;
    int generation;
  };
  const Case cases[] = {
      {R"({"frames": 2, "channels": 0, "generations": 3})", 2},
      {R"({"frames": 2, "channels": 0, "generations": 3, "generations_without_colour": [2]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    MemoryFile file(makeClip(c.config));
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr);
    uint8_t header[4096];
    ASSERT_EQ(kovamxf_get_clip_kova_4k_header(clip.get(), header), 0);
    EXPECT_EQ(header[1], headerByte(1, c.generation));
    const uint8_t* lut = nullptr;
    ASSERT_EQ(kovamxf_get_clip_lut(clip.get(), 0, &lut, nullptr), 0);
    uint32_t word = 0;
    std::memcpy(&word, lut + 12, 4);
    EXPECT_EQ(word, 5u + uint32_t(c.generation));
  }
}

TEST(MxfMakerMetadata, DamagedItemsAreRefusedBeforeAnyCopy) {
  struct Case {
    const char* extra;
    int32_t raw_open;  // raw clips fail their open with the maker metadata
  };
  // The camera header may take up to 4096 bytes: 4100 is refused, while 4000 is accepted as a
  // short one. A header that is absent has its own error, apart from damage.
  const Case cases[] = {
      {R"("camera_header_size": 4100)", KOVAMXF_ERR_INVALID},
      {R"("short_lut": 0)", KOVAMXF_ERR_INVALID},
      {R"("look_name_length": 65)", KOVAMXF_ERR_INVALID},
      {R"("look_m": 500)", KOVAMXF_ERR_INVALID},
      {R"("no_camera_header": true)", KOVAMXF_ERR_NOT_AVAILABLE},
      {R"("camera_header_size": 4000)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    std::string config = std::string(R"({"essence": "kovaraw", "frames": 2, "channels": 0, )") + c.extra + "}";
    MemoryFile file(makeClip(config));
    OpenClip raw(file, 0);
    EXPECT_EQ(raw.status, c.raw_open);
    EXPECT_EQ(raw.get() != nullptr, c.raw_open == 0);
    OpenClip tolerant(file, kCompressed);
    ASSERT_NE(tolerant.get(), nullptr);
    uint8_t header[4096];
    // The result is checked just for the case that opens raw, since the failing cases do not share
    // one answer: a bad LUT leaves the header readable, as the next test shows.
    int32_t result = kovamxf_get_clip_kova_4k_header(tolerant.get(), header);
    if (c.raw_open == 0) {
      ASSERT_EQ(result, 0);
      EXPECT_EQ(header[3999], headerByte(3999, 0));
      // The file supplies bytes 0 to 3999; the getter fills the other 96 with 0xff, so the
      // caller's uninitialised buffer does not show through.
      EXPECT_EQ(header[4000], 0xff);
      EXPECT_EQ(header[4095], 0xff);
    }
  }
}

// The camera header getter answers from the header alone, the same on its
// first call as on later ones: missing or damaged LUT and look items do not
// hide a header that was read (the newer scheme reads the maker metadata on
// that first call, the older one at the open).
TEST(MxfMakerMetadata, TheCameraHeaderGetterAnswersAlikeOnEveryCall) {
  struct Case {
    const char* config;
    int32_t result;
  };
  const Case cases[] = {
      {R"({"scheme": "new", "luts": [], "look_file": false})", 0},
      {R"({"scheme": "new", "short_lut": 0})", 0},
      {R"({"scheme": "new", "look_m": 500})", 0},
      {R"({"short_lut": 0})", 0},
      {R"({"scheme": "new", "no_camera_header": true})", KOVAMXF_ERR_NOT_AVAILABLE},
      {R"({"scheme": "new", "camera_header_size": 4100})", KOVAMXF_ERR_INVALID},
      {R"({"camera_header_size": 4100})", KOVAMXF_ERR_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    std::string config = std::string(c.config);
    // Inserting at 1 puts the shared settings just after the opening brace; their trailing comma
    // joins them to the case's own, so each config needs at least one setting.
    config.insert(1, R"("frames": 2, "channels": 0, )");
    MemoryFile file(makeClip(config));
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    for (int call = 0; call < 2; ++call) {
      // Cleared for each call, so the second cannot pass on bytes left by the first: byte 4095 of
      // the ramp is 249, not 0.
      uint8_t header[4096] = {};
      EXPECT_EQ(kovamxf_get_clip_kova_4k_header(clip.get(), header), c.result) << "call " << call;
      if (c.result == 0) {
        EXPECT_EQ(header[4095], headerByte(4095, 0)) << "call " << call;
      }
    }
  }
}

TEST(MxfMakerMetadata, FrameHeadersCarryTheirBlockAndTimecode) {
  MemoryFile file(makeClip(R"({"frames": 30, "channels": 1, "start_timecode": 86400, "frames_per_partition": 8,
                              "index_duration": 8, "umid_element": true})"));
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr);
  uint8_t clipHeader[4096];
  ASSERT_EQ(kovamxf_get_clip_kova_4k_header(clip.get(), clipHeader), 0);
  // With eight frames to a partition, 0 and 1 lie in the first, 10 in the second and 29 in the
  // fourth. They also give odd and even frames, and 29 passes the one-second mark at 24.
  for (uint32_t k : {0u, 1u, 10u, 29u}) {
    SCOPED_TRACE(k);
    uint8_t header[4096];
    ASSERT_EQ(kovamxf_get_frame_kova_metadata(clip.get(), k, header), 0);
    EXPECT_EQ(header[312], 0x11);
    EXPECT_EQ(header[315], uint8_t(k));
    EXPECT_EQ(le32(header + 308), 1u);
    EXPECT_EQ(le32(header + 396), 0x1000 + k);
    EXPECT_EQ(le32(header + 888), 0x2000 + k);
    EXPECT_EQ(le32(header + 892), 0x3000 + k);
    EXPECT_EQ(le32(header + 900), 0x4000 + k);
    EXPECT_EQ(le32(header + 1116), 0x5000 + k);
    EXPECT_EQ(le32(header + 1120), 0x6000 + k);
    EXPECT_EQ(le32(header + 100), 0x7000 + k);
    EXPECT_EQ(le32(header + 108), 0x8000 + k);
    EXPECT_EQ(header[988], 0xab);
    EXPECT_EQ(header[989], uint8_t(k));
    // Odd frames hold 0xffff in all three lens words: the clip's values stay.
    if (k % 2 == 0)
      EXPECT_EQ(le16(header + 952), 0x0100 + 176 + k);
    else
      EXPECT_EQ(std::memcmp(header + 952, clipHeader + 952, 2), 0);
    EXPECT_EQ(le32(header + 428), 86400 + k);
    uint32_t seconds = k / 24, frames = k % 24;
    // Packed decimal, two digits for seconds and two for frames: k = 29 is 1 second and 5 frames,
    // giving 0x0105 and a full word of 0x01000105. Minutes are left out because k stays below 30.
    uint32_t bcd = (seconds / 10) << 12 | (seconds % 10) << 8 | (frames / 10) << 4 | (frames % 10);
    EXPECT_EQ(le32(header + 424), 0x01000000u | bcd);  // 01:00:00:00 at 24 frames a second, plus k
    EXPECT_EQ(header[2000], clipHeader[2000]);
  }
}

TEST(MxfMakerMetadata, NewerSchemeRecordsTheRdd18Sets) {
  MemoryFile file(makeClip(R"({"frames": 2, "channels": 1, "scheme": "new"})"));
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr);
  const uint8_t* pointer = nullptr;
  int32_t length = kovamxf_get_track_metadata_ref(clip.get(), 14, 0, &pointer);
  ASSERT_EQ(length, 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pointer), 11), "stream-lens");
  length = kovamxf_get_clip_metadata_ref(clip.get(), 9, &pointer);
  ASSERT_EQ(length, 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pointer), 11), "camera-unit");
  EXPECT_EQ(kovamxf_get_track_metadata_ref(clip.get(), 12, 0, &pointer), KOVAMXF_ERR_PARAM);

  // A set found by its key and the first 16 bytes of its value.
  const std::string key("\x06\x0e\x2b\x34\x02\x53\x01\x0d\x0e\x17\x01\x04\x01\x03\x01\x02", 16);
  size_t at = file.bytes().find(key);
  ASSERT_NE(at, std::string::npos);
  // Skips the 16-byte key and a 4-byte length field to the start of the value. substr copies, so
  // changing the identifier later leaves the file alone.
  std::string identifier = file.bytes().substr(at + 20, 16);
  length = kovamxf_get_extref_metadata_ref(clip.get(), reinterpret_cast<const uint8_t*>(key.data()),
                                           reinterpret_cast<const uint8_t*>(identifier.data()), &pointer);
  ASSERT_GT(length, 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pointer), 16), identifier);
  // One flipped bit leaves the key matching but not the identifier; both have to match for the set
  // to be found.
  identifier[15] ^= 1;
  EXPECT_EQ(kovamxf_get_extref_metadata_ref(clip.get(), reinterpret_cast<const uint8_t*>(key.data()),
                                            reinterpret_cast<const uint8_t*>(identifier.data()), &pointer),
            KOVAMXF_ERR_NOT_AVAILABLE);
}

}  // namespace MxfMakerMetadataTests
