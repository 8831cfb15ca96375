// Clips cut off while recording: status 1 at the open, whole frames counted by
// the scan, and a saved recovery record applied without a scan.
#include <gtest/gtest.h>

#include "ClipFixture.h"

namespace MxfRecoveryTests {

using namespace ClipTests;

namespace {

// Opens clips cut short in memory and checks that recovery gives back exactly the frames the
// generator's manifest lists before the cut. A handle in need of recovery refuses its duration
// until it gets its frames in one of two ways: a scan by kovamxf_attempt_recovery, which can also
// fill a record, or kovamxf_apply_recovery with a record kept from an earlier handle. Both ways
// end in expectFrames and are so held to the same result.
constexpr uint32_t kFlags = KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY;

void expectFrames(kovamxf_file_t* clip, const Manifest& manifest, uint64_t count) {
  uint64_t duration = 0;
  ASSERT_EQ(kovamxf_get_duration(clip, &duration), 0);
  ASSERT_EQ(duration, count);
  for (uint64_t k = 0; k < count; ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(clip, k, &offset, &size), 0) << k;
    EXPECT_EQ(offset, manifest.pictures[k].offset) << k;
    EXPECT_EQ(size, manifest.pictures[k].size) << k;
    // The bound on k is tested first, so a silent clip without audio entries skips the loop
    // instead of indexing past the list.
    for (uint32_t c = 0; k < manifest.audio.size() && c < manifest.audio[k].size(); ++c) {
      ASSERT_EQ(kovamxf_get_audio_frame_span(clip, k, c, &offset, &size), 0) << k;
      EXPECT_EQ(offset, manifest.audio[k][c].offset) << k;
      EXPECT_EQ(size, manifest.audio[k][c].size) << k;
    }
    uint8_t header[4096];
    ASSERT_EQ(kovamxf_get_frame_kova_metadata(clip, k, header), 0);
    EXPECT_EQ(header[315], uint8_t(k));
  }
  uint64_t offset = 0, size = 0;
  // Index count is the first one out of range: a clip of 12 frames cut after 9 must refuse index
  // 9.
  EXPECT_EQ(kovamxf_get_video_frame_span(clip, count, &offset, &size), KOVAMXF_ERR_RANGE);
}

}  // namespace

TEST(MxfRecovery, CutClipsNeedRecoveryAndTheScanCountsWholeFrames) {
  // The cuts leave the last partition partly filled: at 4 frames a partition, 9 frames are 4 + 4 +
  // 1 and 6 are 4 + 2.
  const char* cases[] = {
      R"({"frames": 12, "channels": 2, "unfinished": true, "cut_after_frames": 9, "frames_per_partition": 4})",
      R"({"frames": 12, "channels": 1, "unfinished": true, "cut_after_frames": 2, "frames_per_partition": 4,
          "rate": [30000, 1001], "data_item": true})",
      R"({"frames": 10, "channels": 2, "cut_after_frames": 6, "frames_per_partition": 4, "rate": [60000, 1001]})",
      R"({"frames": 6, "channels": 0, "unfinished": true, "cut_after_frames": 5, "index": "first_body"})",
  };
  for (const char* config : cases) {
    SCOPED_TRACE(config);
    Manifest manifest;
    MemoryFile file(makeClip(config, &manifest));
    uint64_t cut = manifest.number("cut_after_frames");
    OpenClip strict(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
    EXPECT_EQ(strict.get(), nullptr);
    OpenClip clip(file, kFlags);
    ASSERT_NE(clip.get(), nullptr) << clip.status;
    EXPECT_EQ(clip.status, KOVAMXF_RECOVERY_NEEDED);
    // Starts away from zero, so the check below proves that the refused call itself cleared the
    // output.
    uint64_t duration = 7;
    EXPECT_EQ(kovamxf_get_duration(clip.get(), &duration), KOVAMXF_ERR_NOT_AVAILABLE);
    EXPECT_EQ(duration, 0u);
    kovamxf_recovery_record_t record{};
    ASSERT_EQ(kovamxf_attempt_recovery(clip.get(), &record), 0);
    EXPECT_EQ(record.frame_count, cut);
    expectFrames(clip.get(), manifest, cut);
  }
}

TEST(MxfRecovery, AMatchingRecordRecoversWithoutAScanAndAForeignOneDoesNot) {
  Manifest manifest;
  MemoryFile file(makeClip(R"({"frames": 40, "channels": 1, "unfinished": true, "cut_after_frames": 37,
                              "frames_per_partition": 8})",
                           &manifest));
  kovamxf_recovery_record_t record{};
  uint64_t scan_reads = 0;
  {
    OpenClip clip(file, kFlags);
    ASSERT_NE(clip.get(), nullptr);
    uint64_t before = file.reads;
    ASSERT_EQ(kovamxf_attempt_recovery(clip.get(), &record), 0);
    scan_reads = file.reads - before;
  }
  EXPECT_EQ(record.frame_count, 37u);
  {
    OpenClip clip(file, kFlags);
    ASSERT_NE(clip.get(), nullptr);
    uint64_t before = file.reads;
    ASSERT_EQ(kovamxf_apply_recovery(clip.get(), &record), 0);
    // Integer division sets the limit: after a scan of 400 reads, 99 pass and 100 fail.
    EXPECT_LT(file.reads - before, scan_reads / 4);
    expectFrames(clip.get(), manifest, 37);
  }
  {
    OpenClip clip(file, kFlags);
    ASSERT_NE(clip.get(), nullptr);
    kovamxf_recovery_record_t foreign = record;
    // One changed UMID byte makes the record foreign. The refusal must leave the handle
    // unrecovered but still fit for a scan, which also accepts a null record.
    foreign.umid[20] ^= 0xff;
    EXPECT_EQ(kovamxf_apply_recovery(clip.get(), &foreign), KOVAMXF_ERR_PARAM);
    uint64_t duration = 0;
    EXPECT_EQ(kovamxf_get_duration(clip.get(), &duration), KOVAMXF_ERR_NOT_AVAILABLE);
    ASSERT_EQ(kovamxf_attempt_recovery(clip.get(), nullptr), 0);
    expectFrames(clip.get(), manifest, 37);
  }
}

}  // namespace MxfRecoveryTests
