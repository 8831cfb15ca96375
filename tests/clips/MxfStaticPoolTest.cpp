// The library's static pool of handles and writer configurations, and its
// MD5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClipFixture.h"
#include "ClipWriter.h"
#include "MxfLogCapture.h"
#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/KovaMxfFile.h"

namespace MxfStaticPoolTests {

using namespace ClipTests;

namespace {

// Runs the library with and without its static pool and compares the results, then checks MD5 on
// known digests. The pool is state of the whole process: while it is up, handles and builders come
// from a fixed number of slots, and a second set-up is refused. StaticPool therefore ties it to a
// scope, and what is declared before or after that scope decides whether a clip is read from the
// pool or from the heap.
constexpr uint32_t kCompressed = KOVAMXF_OPEN_ACCEPT_COMPRESSED;

// Sets the pool up for the life of a test and always tears it down.
class StaticPool {
 public:
  // A failed set-up does not throw; the tests check status before they rely on the pool.
  StaticPool(uint32_t clips, uint32_t frames) : status(kovamxf_static_init(clips, frames)) {}
  // Runs also when an ASSERT leaves the test early; a pool left up would make the next set-up
  // fail.
  ~StaticPool() { kovamxf_static_exit(); }
  int32_t status;
};

// Everything a reader learns of a clip's frames: spans and picture bytes.
std::vector<std::string> readFrames(const MemoryFile& file) {
  OpenClip clip(file, kCompressed);
  EXPECT_NE(clip.get(), nullptr) << clip.status;
  if (!clip.get()) return {};
  uint64_t duration = 0;
  EXPECT_EQ(kovamxf_get_duration(clip.get(), &duration), 0);
  std::vector<std::string> frames;
  for (uint64_t k = 0; k < duration; ++k) {
    uint64_t offset = 0, size = 0, cp = 0;
    EXPECT_EQ(kovamxf_get_video_frame_span(clip.get(), k, &offset, &size), 0);
    EXPECT_EQ(kovamxf_get_cp_offset(clip.get(), k, &cp), 0);
    // Joins the content package's offset and the picture bytes, so comparing two lists covers
    // both.
    frames.push_back(std::to_string(cp) + ":" + readSpan(file.bytes(), offset, size));
  }
  return frames;
}

// Built on the first call and then shared. Nine frames at 4 a partition make three body
// partitions: 4 + 4 + 1.
const std::string& clipBytes() {
  static const std::string bytes =
      makeClip(R"({"frames": 9, "channels": 2, "size": [64, 32], "frames_per_partition": 4})");
  return bytes;
}

}  // namespace

TEST(MxfStaticPool, SetUpSizesSlotsByBodyPartitions) {
  MxfLogCapture log(5);
  EXPECT_EQ(kovamxf_static_init(0, 240), KOVAMXF_ERR_PARAM);
  EXPECT_TRUE(log.saw("kovamxf_static_init: max_clip_count can not be 0"));
  EXPECT_EQ(kovamxf_static_init(2, 0), KOVAMXF_ERR_PARAM);
  EXPECT_TRUE(log.saw("kovamxf_static_init: frame count needed for multi body partition"));
  // A refused set-up must leave no pool behind, or the valid one below would be refused as a
  // second set-up.
  EXPECT_EQ(kovamxf_static_init(UINT32_MAX, UINT32_MAX), KOVAMXF_ERR_ALLOC);
  EXPECT_TRUE(log.saw("kovamxf_static_init: could not allocate"));

  StaticPool pool(2, 240);
  ASSERT_EQ(pool.status, 0);
  // Two slots for 240 frames take 2 * (963472 + 5952) = 1938848 bytes; the factor 3 is the
  // partition capacity checked on the handle below.
  EXPECT_TRUE(
      log.saw("kovamxf_static_init: allocated " + std::to_string(2 * (963472 + 1984 * 3)) + " bytes static buffer"));
  EXPECT_EQ(kovamxf_static_init(2, 240), KOVAMXF_ERR_PARAM);

  kovamxf_file_t* first = kovamxf_file_alloc();
  kovamxf_file_t* second = kovamxf_file_alloc();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(kovamxf_file_alloc(), nullptr);
  ASSERT_EQ(kovamxf_file_init(first, 0, nullptr), 0);
  EXPECT_EQ(first->partition_capacity, 3u);
  kovamxf_close(first);
  kovamxf_file_t* again = kovamxf_file_alloc();
  // The closed handle's slot is handed out again, at the same address.
  EXPECT_EQ(again, first);
  kovamxf_file_free(again);
  kovamxf_file_free(second);

  kovamxf_builder_t* config = kovamxf_builder_create();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->frame_limit, 240u);
  ASSERT_NE(config->cp_template, nullptr);
  EXPECT_EQ(config->cp_template->header_length, 8192u);
  // With the pool up, a builder brings its own template and none is given out separately, even
  // though a second builder is still to be had.
  EXPECT_EQ(kovamxf_shared_buffer_new(), nullptr);
  kovamxf_builder_t* other = kovamxf_builder_create();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(kovamxf_builder_create(), nullptr);
  kovamxf_builder_destroy(other);
  kovamxf_builder_destroy(config);
}

TEST(MxfStaticPool, HeapRecordsOutsideThePool) {
  kovamxf_builder_t* config = kovamxf_builder_create();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->frame_limit, KOVAMXF_DEFAULT_FRAME_LIMIT);
  EXPECT_EQ(config->cp_template, nullptr);
  kovamxf_builder_destroy(config);
  kovamxf_cp_template_t* shared = kovamxf_shared_buffer_new();
  ASSERT_NE(shared, nullptr);
  // The new buffer starts with the caller's reference, which the single release below gives back.
  EXPECT_EQ(shared->references, 1u);
  kovamxf_shared_buffer_release(shared);
}

TEST(MxfStaticPool, ClipsReadFromThePoolAsFromTheHeapUpToItsSlots) {
  // Declared before the pool and so destroyed after it: the teardown closes a handle opened on
  // this file's callbacks.
  const MemoryFile file(clipBytes(), true);
  // Must run before the pool is set up, since readFrames takes its handle from whichever source is
  // active.
  const std::vector<std::string> fromHeap = readFrames(file);
  ASSERT_EQ(fromHeap.size(), 9u);

  // Room for the clip's three body partitions.
  StaticPool pool(2, 600);
  ASSERT_EQ(pool.status, 0);
  EXPECT_EQ(readFrames(file), fromHeap);
  {
    OpenClip first(file, kCompressed);
    OpenClip second(file, kCompressed);
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(second.get(), nullptr);
    OpenClip third(file, kCompressed);
    EXPECT_EQ(third.get(), nullptr);
    EXPECT_EQ(third.status, KOVAMXF_ERR_ALLOC);
  }
  // A clip left open is closed by the teardown (leak-checked under ASan).
  int32_t status = 0;
  ASSERT_NE(kovamxf_open_read(&file.callbacks(), kCompressed, &status), nullptr);
}

TEST(MxfStaticPool, AClipWrittenFromThePoolReadsBackItsFrames) {
  WriterConfig config;
  config.width = 64;
  config.height = 32;
  std::vector<FrameEssence> frames(6);
  // Each picture has its own size and letter, from 3000 bytes of 'a' to 3080 of 'f', so a swapped
  // or shifted frame is noticed.
  for (size_t k = 0; k < frames.size(); ++k) frames[k].picture = std::string(3000 + 16 * k, char('a' + k));
  std::string written;
  {
    StaticPool pool(1, 100);
    ASSERT_EQ(pool.status, 0);
    MemoryClient client;
    const WrittenClip clip = writeClip(config, frames, client);
    ASSERT_EQ(clip.status, 0);
    // Copied out because the client ends with this block; the pool ends there too, and the clip is
    // read back from the heap.
    written = clip.bytes;
  }
  const MemoryFile file(written, true);
  OpenClip clip(file, kCompressed);
  ASSERT_NE(clip.get(), nullptr) << clip.status;
  for (uint64_t k = 0; k < frames.size(); ++k) {
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(kovamxf_get_video_frame_span(clip.get(), k, &offset, &size), 0);
    EXPECT_EQ(readSpan(written, offset, size), frames[k].picture) << "frame " << k;
  }
}

TEST(MxfStaticPool, Md5OfRfc1321) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
               {"abc", "900150983cd24fb0d6963f7d28e17f72"},
               {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"}};
  for (const auto& c : cases) {
    kovamxf_md5_context_t context;
    ASSERT_EQ(kovamxf_md5_init(&context), 0);
    // In two pieces, so that the context carries bytes across updates.
    const size_t half = c.message.size() / 2;
    ASSERT_EQ(kovamxf_md5_update(&context, c.message.data(), half), 0);
    ASSERT_EQ(kovamxf_md5_update(&context, c.message.data() + half, c.message.size() - half), 0);
    uint8_t digest[16];
    ASSERT_EQ(kovamxf_md5_final(&context, digest), 0);
    std::string hex;
    for (uint8_t byte : digest) hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
    EXPECT_EQ(hex, c.digest) << c.message.size();
  }
  EXPECT_EQ(kovamxf_md5_init(nullptr), KOVAMXF_ERR_PARAM);
}

}  // namespace MxfStaticPoolTests
