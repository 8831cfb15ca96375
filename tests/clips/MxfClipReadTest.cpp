// Camera clips from the generator read back: properties, frame spans in every
// index placement, sound spans, maker metadata and per-frame headers.
#include <gtest/gtest.h>

#include <cstring>

#include "ClipFixture.h"

namespace MxfClipReadTests {

using namespace ClipTests;

namespace {

// Passed for the ProRes clips, which fail to open without it; raw clips open with or without it.
constexpr uint32_t kCompressed = KOVAMXF_OPEN_ACCEPT_COMPRESSED;

// Compares the spans the library reports with the manifest the generator filled while writing the
// same clip, so both must come from one makeClip call. A failed ASSERT here leaves this helper but
// not the test that called it.
void expectSpans(kovamxf_file_t* clip, const Manifest& manifest) {
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(clip, &duration), 0);
  // Asserted rather than expected, because the loop below indexes manifest.pictures up to this
  // duration and a longer one would read past its end.
  ASSERT_EQ(duration, manifest.pictures.size());
  for (uint64_t k = 0; k < duration; ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(clip, k, &offset, &size), 0) << "frame " << k;
    EXPECT_EQ(offset, manifest.pictures[k].offset) << "frame " << k;
    EXPECT_EQ(size, manifest.pictures[k].size) << "frame " << k;
    uint64_t cp = 0;
    ASSERT_EQ(kovamxf_get_cp_offset(clip, k, &cp), 0);
    EXPECT_EQ(cp, manifest.cp_offsets[k]);
    // The first condition covers clips whose manifest has no sound: manifest.audio may then be
    // shorter than the picture list, and manifest.audio[k] must not be touched.
    for (uint32_t c = 0; k < manifest.audio.size() && c < manifest.audio[k].size(); ++c) {
      ASSERT_EQ(kovamxf_get_audio_frame_span(clip, k, c, &offset, &size), 0) << "frame " << k << " channel " << c;
      EXPECT_EQ(offset, manifest.audio[k][c].offset) << "frame " << k << " channel " << c;
      EXPECT_EQ(size, manifest.audio[k][c].size) << "frame " << k << " channel " << c;
    }
  }
  // Frames count from zero, so the duration itself is the first index past the end. A nine-frame
  // clip answers for 0 to 8 and gives the range error for 9.
  uint64_t offset = 0, size = 0;
  EXPECT_EQ(kovamxf_get_video_frame_span(clip, duration, &offset, &size), KOVAMXF_ERR_RANGE);
}

}  // namespace

// Reads one ProRes clip through the property calls and then checks its spans. Nine frames at four
// per partition do not divide evenly, and a start of 86400 is one hour counted at 24 frames per
// second (24 * 3600).
TEST(MxfClipRead, ProResCameraClipProperties) {
  Manifest manifest;
  MemoryFile file(makeClip(R"({"frames": 9, "channels": 2, "rate": [24000, 1001], "size": [64, 32],
                              "start_timecode": 86400, "frames_per_partition": 4})",
                           &manifest));
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr) << clip.status;
  EXPECT_EQ(clip.status, 0);
  int32_t video = 0, audio = 0;
  ASSERT_EQ(kovamxf_get_essence_types(clip.get(), &video, &audio), 0);
  EXPECT_EQ(video, KOVAMXF_VIDEO_PRORES);
  EXPECT_EQ(audio, KOVAMXF_AUDIO_AES3);
  // The 9 is a value no correct answer gives, so a call that returned success without writing the
  // drop flag would fail the comparison with 0.
  uint32_t rate[2] = {}, layout = 9, drop = 9;
  ASSERT_EQ(kovamxf_get_framerate(clip.get(), rate, &layout, &drop), 0);
  EXPECT_EQ(rate[0], 24000u);
  EXPECT_EQ(rate[1], 1001u);
  EXPECT_EQ(drop, 0u);
  uint32_t width = 0, height = 0;
  ASSERT_EQ(kovamxf_get_video_container_res(clip.get(), &width, &height), 0);
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 32u);
  ASSERT_EQ(kovamxf_get_video_display_res(clip.get(), &width, &height), 0);
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 32u);
  uint64_t timecode = 0;
  ASSERT_EQ(kovamxf_get_start_timecode(clip.get(), &timecode), 0);
  EXPECT_EQ(timecode, 86400u);
  const kovamxf_ul_entry_t *coding = nullptr, *transfer = nullptr, *primaries = nullptr, *equations = nullptr;
  ASSERT_EQ(kovamxf_get_clip_picture_coding_labels(clip.get(), &coding, &transfer, &primaries, &equations), 0);
  // The labels come back as pointers to entries, so a null one has to stop the test before its
  // name is read.
  ASSERT_NE(coding, nullptr);
  EXPECT_STREQ(coding->name, "Picture Essence Coding ProRes 422");
  EXPECT_STREQ(transfer->name, "SMPTE ITU-R BT709 Transfer Characteristic");
  EXPECT_STREQ(primaries->name, "Color Primaries SMPTE ITU-R BT709");
  EXPECT_STREQ(equations->name, "Coding Equations ITU 709");
  uint32_t channels = 0, sample_rate = 0, bits = 0;
  // The last output is passed as null and the call must still succeed, so a caller may leave out
  // that value.
  ASSERT_EQ(kovamxf_get_clip_audio_params(clip.get(), &channels, &sample_rate, &bits, nullptr), 0);
  EXPECT_EQ(channels, 2u);
  EXPECT_EQ(sample_rate, 48000u);
  EXPECT_EQ(bits, 24u);
  uint8_t umid[32];
  ASSERT_EQ(kovamxf_get_clip_umid(clip.get(), umid), 0);
  std::string hex;
  // Writes the high half of the byte first, then the low half, in lower case: 0x3c adds "3" and
  // then "c". The 32 bytes give 64 digits, the form in which the manifest holds the identifier.
  for (uint8_t b : umid) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
  EXPECT_EQ(hex, manifest.values.at("umid"));
  uint8_t created[8];
  ASSERT_EQ(kovamxf_get_creation_date(clip.get(), created), 0);
  const uint8_t expected_date[8] = {0x07, 0xe8, 5, 6, 7, 8, 9, 0};
  // Compares the raw bytes, so their order counts as well as their values.
  EXPECT_EQ(std::memcmp(created, expected_date, 8), 0);
  expectSpans(clip.get(), manifest);
}

// The timecode component says how its start counts: its rounded base and
// drop-frame flag, whatever the edit rate's exact value.
TEST(MxfClipRead, TimecodeCountingFromTheTimecodeComponent) {
  // The base is the rounded frame rate: 24000/1001 is about 23.98 and counts to 24, and 30000/1001
  // is about 29.97 and counts to 30. Only the second case sets the drop-frame flag.
  struct Case {
    const char* config;
    uint32_t base;
    uint32_t dropFrame;
  } cases[] = {
      {R"({"frames": 2, "rate": [24000, 1001]})", 24, 0},
      {R"({"frames": 2, "rate": [30000, 1001], "drop_frame": true, "start_timecode": 111694})", 30, 1},
      {R"({"frames": 2, "rate": [50, 1]})", 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    MemoryFile file(makeClip(c.config));
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    uint32_t base = 0, drop = 9;
    ASSERT_EQ(kovamxf_get_timecode_counting(clip.get(), &base, &drop), 0);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(drop, c.dropFrame);
  }
  // A null clip is answered with the parameter error, not a crash, even when both outputs are null
  // too.
  EXPECT_EQ(kovamxf_get_timecode_counting(nullptr, nullptr, nullptr), KOVAMXF_ERR_PARAM);
}

// Where the index tables lie is a matter of file layout, so the same ten-frame clip must give
// spans that match its manifest in every case. Segment lengths of 3 and 4 do not divide ten, which
// leaves a shorter remainder at the end.
TEST(MxfClipRead, AllIndexPlacementsGiveTheSameSpans) {
  struct Case {
    const char* placement;
    const char* extra;
  };
  const Case cases[] = {
      {"per_body", R"("frames_per_partition": 3, "index_duration": 3)"},
      {"header", R"("index_duration": 4)"},
      {"first_body", R"("index_duration": 4)"},
      {"footer", R"("index_duration": 4)"},
      {"footer", R"("index_duration": 4, "footer_metadata": true)"},
      {"header", R"("index_duration_zero": true)"},
      {"per_body", R"("frames_per_partition": 3, "index_duration": 3, "kag": 1)"},
      {"first_body", R"("index_duration": 2, "run_in": 1000)"},
  };
  for (const Case& c : cases) {
    // The placement alone would not identify a failing case, since several of them share one.
    SCOPED_TRACE(std::string(c.placement) + " " + c.extra);
    Manifest manifest;
    // The first piece ends inside an open quote, which the next piece closes after the placement.
    // The second case becomes {"frames": 10, "channels": 1, "index": "header", "index_duration":
    // 4}.
    MemoryFile file(makeClip(std::string(R"({"frames": 10, "channels": 1, "index": ")") + c.placement + "\", " +
                                 c.extra + "}",
                             &manifest));
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    expectSpans(clip.get(), manifest);
  }
}

// At 48000 samples a second, 30000/1001 needs 1601.6 samples per frame. The running total is
// rounded to the nearest sample: 1602, 3203, 4805, 6406, 8008, whose differences are the listed
// counts. The pattern repeats after five frames, so seven frames also show it starting again. At
// 25 frames per second the count is a plain 1920.
TEST(MxfClipRead, SoundCadencesFollowTheEditRate) {
  struct Case {
    const char* rate;
    std::vector<uint32_t> samples;
  };
  const Case cases[] = {
      {"[30000, 1001]", {1602, 1601, 1602, 1601, 1602, 1602, 1601}},
      {"[60000, 1001]", {801, 801, 800, 801, 801, 801, 801}},
      {"[25, 1]", {1920, 1920, 1920, 1920, 1920, 1920, 1920}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Manifest manifest;
    MemoryFile file(makeClip(std::string(R"({"frames": 7, "channels": 3, "rate": )") + c.rate + "}", &manifest));
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    for (uint64_t k = 0; k < c.samples.size(); ++k) {
      uint32_t samples = 0;
      ASSERT_EQ(kovamxf_get_audio_samples(clip.get(), k, &samples), 0);
      EXPECT_EQ(samples, c.samples[k]) << "frame " << k;
      // Sound is 24 bits deep, three bytes a sample, so 1602 samples fill 4806 bytes. Index 2 is
      // the last of the three channels, each of which has a span of its own.
      EXPECT_EQ(manifest.audio[k][2].size, c.samples[k] * 3u);
    }
    expectSpans(clip.get(), manifest);
  }
}

// The picture size follows from the stored size and depth: 40 * 48 pixels at 12 bits are 2880
// bytes. With constant edit units one size describes the whole clip.
TEST(MxfClipRead, RawCameraClipWithConstantEditUnits) {
  Manifest manifest;
  MemoryFile file(makeClip(R"({"essence": "kovaraw", "cbr": true, "index": "header", "frames": 6, "channels": 1,
                              "size": [40, 48], "component_depth": 12, "raw_size": 2880, "bayer": "GRBG",
                              "sampled": [36, 44]})",
                           &manifest));
  // Raw clips must read the same with no flags, with compressed essence accepted and with
  // verification on, so the whole set of checks runs under each.
  for (uint32_t flags : {0u, kCompressed, kCompressed | KOVAMXF_OPEN_VERIFY}) {
    OpenClip clip(file, flags);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    uint32_t pattern = 9, width = 0, height = 0;
    ASSERT_EQ(kovamxf_get_video_bayer_pattern(clip.get(), &pattern), 0);
    EXPECT_EQ(pattern, 0u);
    ASSERT_EQ(kovamxf_get_video_sensor_res(clip.get(), &width, &height), 0);
    // Sensor and display sizes follow the sampled area of 36 by 44, not the larger stored area of
    // 40 by 48.
    EXPECT_EQ(width, 36u);
    EXPECT_EQ(height, 44u);
    ASSERT_EQ(kovamxf_get_video_display_res(clip.get(), &width, &height), 0);
    EXPECT_EQ(width, 36u);
    uint64_t unit = 0;
    ASSERT_EQ(kovamxf_edit_unit_size(clip.get(), &unit), 0);
    // The unit is the distance from one content package to the next, so it takes in the sound and
    // any filling as well as the 2880 picture bytes.
    EXPECT_EQ(unit, manifest.cp_offsets[1] - manifest.cp_offsets[0]);
    expectSpans(clip.get(), manifest);
  }
}

// A refused open leaves a null handle and puts the reason in the status.
TEST(MxfClipRead, OnlyKovarawOpensWithoutTheCompressedFlag) {
  MemoryFile file(makeClip(R"({"frames": 3, "channels": 1})"));
  OpenClip clip(file, 0);
  EXPECT_EQ(clip.get(), nullptr);
  EXPECT_EQ(clip.status, KOVAMXF_ERR_NOT_SUPPORTED);
}

// An unknown transfer label stops the open itself, so no handle exists to ask for the label. The
// second clip shows that the maker's own transfer and primaries labels are accepted on ProRes.
TEST(MxfClipRead, ProResTransferLabelsOutsideTheKnownOnesFailTheOpen) {
  MemoryFile file(makeClip(R"({"frames": 2, "channels": 0, "transfer": "pq_transfer"})"));
  OpenClip clip(file, kCompressed);
  EXPECT_EQ(clip.get(), nullptr);
  EXPECT_EQ(clip.status, KOVAMXF_ERR_INVALID);
  MemoryFile kova(makeClip(R"({"frames": 2, "channels": 0, "transfer": "nacre_transfer", "primaries": "primaries_kwg3"})"));
  OpenClip opened(kova, kCompressed);
  ASSERT_NE(opened.get(), nullptr);
  const kovamxf_ul_entry_t *coding = nullptr, *transfer = nullptr, *primaries = nullptr;
  // The equations output is left null here, which the call accepts.
  ASSERT_EQ(kovamxf_get_clip_picture_coding_labels(opened.get(), &coding, &transfer, &primaries, nullptr), 0);
  EXPECT_STREQ(transfer->name, "KOVA Transfer Characteristic Nacre-V3");
  EXPECT_STREQ(primaries->name, "KOVA Color Primaries KWG3");
}

// The coding equations label as the ProRes decoder's matrix code; raw
// pictures have none.
TEST(MxfClipRead, CodingEquationsGiveTheMatrixCode) {
  // The first configuration names no equations and gets the generator's ITU 709 label, code 1; the
  // second asks for 601, code 6.
  const std::pair<const char*, int32_t> cases[] = {{R"({"frames": 1, "channels": 0})", 1},
                                                   {R"({"frames": 1, "channels": 0, "equations": "equations_601"})", 6}};
  for (const auto& [config, expected] : cases) {
    MemoryFile file(makeClip(config));
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr) << config;
    int32_t code = 0;
    EXPECT_EQ(kovamxf_get_video_matrix_coefficients(clip.get(), &code), 0) << config;
    EXPECT_EQ(code, expected) << config;
  }
  MemoryFile raw(makeClip(R"({"essence": "kovaraw", "frames": 1, "channels": 0})"));
  OpenClip rawClip(raw, 0);
  ASSERT_NE(rawClip.get(), nullptr);
  int32_t code = 0;
  EXPECT_EQ(kovamxf_get_video_matrix_coefficients(rawClip.get(), &code), KOVAMXF_ERR_NOT_AVAILABLE);
  // The missing output is reported ahead of the missing matrix: the same raw clip gives a
  // different code when the pointer is valid.
  EXPECT_EQ(kovamxf_get_video_matrix_coefficients(rawClip.get(), nullptr), KOVAMXF_ERR_PARAM);
}

// One frame carries a foreign identifier. Opening with verification still succeeds, because the
// mismatch comes to light when the span of that frame is asked for; frame 2 before it stays
// readable.
TEST(MxfClipRead, VerificationChecksContinuityAndUmid) {
  Manifest manifest;
  MemoryFile file(makeClip(R"({"frames": 5, "channels": 1, "foreign_umid_frame": 3})", &manifest));
  OpenClip clip(file, kCompressed | KOVAMXF_OPEN_VERIFY);
  ASSERT_NE(clip.get(), nullptr);
  uint64_t offset = 0, size = 0;
  EXPECT_EQ(kovamxf_get_video_frame_span(clip.get(), 2, &offset, &size), 0);
  EXPECT_EQ(size, manifest.pictures[2].size);
  EXPECT_EQ(kovamxf_get_video_frame_span(clip.get(), 3, &offset, &size), KOVAMXF_ERR_NO_MATCH);
  // Without the flag the same frame of the same file gives its span, so the mismatch is a matter
  // of verification and not of locating the frame.
  OpenClip unverified(file, kCompressed);
  EXPECT_EQ(kovamxf_get_video_frame_span(unverified.get(), 3, &offset, &size), 0);
}

// The clip is built once, so every granularity reads identical bytes against one manifest. A
// run-in of 700 is no multiple of 512, which puts the header off any of these boundaries.
TEST(MxfClipRead, ReadsFollowTheClientsIoGranularity) {
  Manifest manifest;
  std::string bytes = makeClip(R"({"frames": 9, "channels": 2, "frames_per_partition": 4, "run_in": 700})", &manifest);
  for (uint32_t min_io : {512u, 4096u, 65536u}) {
    SCOPED_TRACE(min_io);
    MemoryFile file(bytes, true, min_io);
    OpenClip clip(file, kCompressed);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    expectSpans(clip.get(), manifest);
  }
  // A client whose smallest read is 262144 bytes is refused at opening with the no-space code,
  // while 65536 still works.
  MemoryFile coarse(bytes, true, 262144);
  OpenClip refused(coarse, kCompressed);
  EXPECT_EQ(refused.status, KOVAMXF_ERR_NO_SPACE);
}

// Three essence container labels are present before any extra: one more makes four and opens, two
// more make five and fail. Too many delta entries give the no-space code, unlike the malformed
// values, which give the invalid code.
TEST(MxfClipRead, HeaderValuesOutOfRangeGiveTheirCodes) {
  struct Case {
    const char* extra;
    int32_t status;
  };
  const Case cases[] = {
      {R"("extra_labels": 2)", KOVAMXF_ERR_INVALID},   // five essence container labels
      {R"("labels": 0)", KOVAMXF_ERR_INVALID},
      {R"("stored_width_bytes": 2)", KOVAMXF_ERR_INVALID},
      {R"("extra_deltas": 10)", KOVAMXF_ERR_NO_SPACE},  // fourteen delta entries
      {R"("delta_element_size": 8)", KOVAMXF_ERR_INVALID},
      {R"("extra_labels": 1)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    MemoryFile file(makeClip(std::string(R"({"frames": 2, "channels": 2, "data_item": true, )") + c.extra + "}"));
    OpenClip clip(file, kCompressed);
    EXPECT_EQ(clip.status, c.status);
    // A handle must exist exactly when the status is zero.
    EXPECT_EQ(clip.get() != nullptr, c.status == 0);
  }
}

TEST(MxfClipRead, BayerPatternsAndSoundChannelCounts) {
  struct Case {
    const char* bayer;
    uint32_t code;
  };
  // The doubled backslash passes the escape on to the JSON text, since real zero bytes would end
  // the C string early. Four zero bytes are reported with code 3, the same as BGGR.
  for (const Case& c : {Case{"GRBG", 0}, Case{"GBRG", 1}, Case{"RGGB", 2}, Case{"BGGR", 3}, Case{"\\u0000\\u0000\\u0000\\u0000", 3}}) {
    SCOPED_TRACE(c.bayer);
    MemoryFile file(makeClip(std::string(R"({"essence": "kovaraw", "frames": 2, "channels": 4, "bayer": ")") + c.bayer +
                             "\"}"));
    OpenClip clip(file, 0);
    ASSERT_NE(clip.get(), nullptr);
    uint32_t pattern = 9, channels = 0;
    ASSERT_EQ(kovamxf_get_video_bayer_pattern(clip.get(), &pattern), 0);
    EXPECT_EQ(pattern, c.code);
    ASSERT_EQ(kovamxf_get_number_of_audio_channels(clip.get(), &channels), 0);
    EXPECT_EQ(channels, 4u);
  }
  MemoryFile prores(makeClip(R"({"frames": 2, "channels": 0})"));
  OpenClip clip(prores, kCompressed);
  uint32_t pattern = 0;
  EXPECT_EQ(kovamxf_get_video_bayer_pattern(clip.get(), &pattern), KOVAMXF_ERR_NOT_AVAILABLE);
  uint32_t channels = 9;
  // A clip without sound reports that the count is not available, not a count of zero.
  EXPECT_EQ(kovamxf_get_number_of_audio_channels(clip.get(), &channels), KOVAMXF_ERR_NOT_AVAILABLE);
}

}  // namespace MxfClipReadTests
