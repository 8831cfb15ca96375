// MXF clips opened as clip containers: frame count, per-frame picture sizes
// and bytes, the in-memory raw frame with its look block, recovery of
// unfinished clips and the errors of broken or short files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ClipFixture.h"
#include "LookBlockParser.h"
#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace MxfContainerTests {

using namespace ClipTests;
using KovaFileIO::MxfContainer;
using TestSupport::thrownMessage;

namespace {

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter: bytes 00 10 00 00 give 4096. Each byte is widened to uint32_t before its shift; a plain
// int could overflow at p[3] << 24 once that byte reaches 0x80.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A generated clip written to a file.
struct ClipFile {
  // Members are initialised in the order they are declared below, not in the order of this list:
  // folder before path, which is named inside it, and manifest before bytes, whose makeClip call
  // fills it. With manifest declared after bytes, makeClip would write into an object not yet
  // constructed.
  explicit ClipFile(const std::string& config, const std::string& name = "clip.mxf")
      : path(folder.file(name)), bytes(makeClip(config, &manifest)) {
    TestSupport::writeFile(path, bytes);
  }
  TestSupport::TemporaryFolder folder{"lumora-mxfcontainer"};
  std::string path;
  Manifest manifest;
  // The same bytes as the file on disk. The manifest's spans are offsets into them, so a test
  // checks what the container read with bytes.substr(offset, size).
  std::string bytes;
};

// The tests sharing this clip depend on its details: frames 0 to 5 exist and 6 is the first index
// out of range, picture 1 is larger than picture 0, there is a look named Warm Look, and the whole
// clip is longer than the 3000 bytes one test cuts it to. Another frame count means changing the
// literal 5s and 6s below.
constexpr const char* kClip = R"({"frames": 6, "channels": 1, "frames_per_partition": 4})";

}  // namespace

TEST(MxfContainer, FramesAreReadWithTheirOwnSizes) {
  ClipFile clip(kClip);
  // Declared after the clip, so it is destroyed first, while the folder holding its file still
  // exists.
  MxfContainer container(clip.path, nullptr);
  EXPECT_EQ(container.getDuration(), 6u);
  EXPECT_EQ(container.getEssenceType(), 4);
  EXPECT_EQ(container.getSoundEssenceType(), 3);
  EXPECT_FALSE(container.neededRecovery());
  EXPECT_EQ(container.getFileName(), clip.path);
  for (uint64_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const Span& span = clip.manifest.pictures[k];
    ASSERT_EQ(container.getFrameSize(k), span.size);
    // One byte more than the picture, filled with 0xee. The comparison stops before that byte, and
    // the check of back() then shows that the read did not run past the size it was given.
    std::vector<uint8_t> picture(span.size + 1, 0xee);
    container.readFrameData(k, picture.data(), int64_t(span.size));
    EXPECT_EQ(std::string(picture.begin(), picture.end() - 1), clip.bytes.substr(span.offset, span.size));
    EXPECT_EQ(picture.back(), 0xee);
    // A size one byte short must be refused before anything is copied: the buffer has to keep its
    // 0xee in every byte, so a partial read followed by the error would fail here.
    std::vector<uint8_t> untouched(span.size, 0xee);
    EXPECT_NE(thrownMessage([&] { container.readFrameData(k, untouched.data(), int64_t(span.size) - 1); })
                  .find("wrong buffersize"),
              std::string::npos);
    EXPECT_EQ(untouched, std::vector<uint8_t>(span.size, 0xee));
  }
  // Frame 1 is larger than frame 0: sized by its own size it reads whole.
  ASSERT_GT(clip.manifest.pictures[1].size, clip.manifest.pictures[0].size);
  // Index 6 equals the duration, one past the last frame. The one-byte buffer would fit no picture
  // either, yet the expected text names the index, so the index error has to win over the size
  // error.
  EXPECT_EQ(thrownMessage([&] { std::vector<uint8_t> b(1); container.readFrameData(6, b.data(), 1); }),
            "Error getting mxf frame 6 (" + clip.path + "): -2 (Parameter out of range).");
}

TEST(MxfContainer, InMemoryRawFrameHoldsHeaderPictureAndLookBlock) {
  ClipFile clip(kClip);
  MxfContainer container(clip.path, nullptr);
  uint64_t frameSize = clip.manifest.pictures[0].size;
  uint32_t lookSize = container.getMetadataSize();
  ASSERT_GT(lookSize, 0u);
  // The in-memory file is three parts end to end: 4096 bytes of header, the picture of frame 0,
  // the look block. With a picture of 10000 bytes the look would start at 14096. The checks of the
  // header fields and the look parser below use the same sum.
  ASSERT_EQ(container.getFileBufferSize(), 4096 + frameSize + lookSize);
  uint32_t first = 0, height = 0, width = 0;
  // The order of the results is first, height, width, while the header stores width at byte 20 and
  // height at 24. Swapping two arguments still compiles, as all three are uint32_t.
  container.getDimensions(first, height, width);
  uint8_t header[4096];
  container.readFrameHeader(0, header);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(width, le32(header + 20));
  EXPECT_EQ(height, le32(header + 24));

  std::vector<MetaDataEntry> items = container.getClipMetadataItems();
  // An ASSERT, because back() on an empty vector in the next line would be undefined.
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items.back().value, "Warm Look");

  // Filled with 0xcc rather than zeros, so a field that readFile leaves unwritten cannot pass for
  // a value it wrote.
  std::vector<uint8_t> file(container.getFileBufferSize(), 0xcc);
  {
    const uint64_t k = 0;
    const Span& span = clip.manifest.pictures[k];
    container.readFile(k, file.data(), file.size());
    container.readFrameHeader(k, header);
    // The words at 68 and 72 give offset and size of the picture, those at 240 and 244 offset and
    // size of the look block, all counted from the start of this buffer.
    EXPECT_EQ(le32(file.data() + 68), 4096u);
    EXPECT_EQ(le32(file.data() + 72), span.size);
    EXPECT_EQ(le32(file.data() + 240), 4096u + frameSize);
    EXPECT_EQ(le32(file.data() + 244), lookSize);
    // From byte 248 on, the remaining 3848 header bytes must equal the frame's own header. The
    // bytes before are left out of the comparison because the picture and look fields among them
    // describe this buffer's layout and may differ from the clip's header.
    EXPECT_EQ(std::memcmp(file.data() + 248, header + 248, 4096 - 248), 0);
    EXPECT_EQ(std::string(file.begin() + 4096, file.begin() + 4096 + long(span.size)),
              clip.bytes.substr(span.offset, span.size));
    // The look parser takes a path, an offset and a length, so the buffer goes to disk first. This
    // also checks that the look really starts where the word at 240 says.
    TestSupport::writeFile(clip.folder.file("frame.raw"), std::string(file.begin(), file.end()));
    auto fields = parseLookBlock(clip.folder.file("frame.raw"), 4096 + frameSize, lookSize);
    EXPECT_EQ(fields["name"], "Warm Look");
    EXPECT_EQ(fields["total"], std::to_string(lookSize));
  }
  // The buffer is sized by frame 0: a larger frame does not fit it.
  ASSERT_GT(clip.manifest.pictures[1].size, frameSize);
  // The total passed is the one readFile expects, so this gets beyond the check of the whole size
  // and fails on the picture itself, with the same text as readFrameData.
  EXPECT_NE(thrownMessage([&] { container.readFile(1, file.data(), file.size()); }).find("wrong buffersize"),
            std::string::npos);
  // The size must match exactly: one byte more is refused just as one byte less.
  for (uint64_t wrong : {file.size() - 1, file.size() + 1})
    EXPECT_EQ(thrownMessage([&] { container.readFile(0, file.data(), wrong); }),
              "error in MxfContainer::readFile: incorrect size");
  std::vector<uint8_t> look(lookSize + 1);
  EXPECT_EQ(thrownMessage([&] { container.readMetadata(look.data(), lookSize + 1); }),
            "Error getting mxf frame metadata (" + clip.path + "): Buffer size is too small");
}

TEST(MxfContainer, ClipWithoutLookLeavesTheHeaderLookFieldsAlone) {
  // The only LUT sits in the second of four slots. The metadata size of 0 and the empty item list
  // below show that it is not taken for the clip's look.
  ClipFile clip(R"({"frames": 2, "channels": 0, "luts": [null, 3, null, null]})");
  MxfContainer container(clip.path, nullptr);
  uint64_t frameSize = clip.manifest.pictures[0].size;
  EXPECT_EQ(container.getMetadataSize(), 0u);
  EXPECT_EQ(container.getFileBufferSize(), 4096 + frameSize);
  EXPECT_TRUE(container.getClipMetadataItems().empty());
  std::vector<uint8_t> file(container.getFileBufferSize());
  container.readFile(0, file.data(), file.size());
  uint8_t header[4096];
  container.readFrameHeader(0, header);
  // Without a look, readFile has to keep the two words the frame's header came with, and not put
  // in an offset of 4096 + frameSize with a size of 0.
  EXPECT_EQ(le32(file.data() + 240), le32(header + 240));
  EXPECT_EQ(le32(file.data() + 244), le32(header + 244));
}

TEST(MxfContainer, UnfinishedClipsAreRecoveredWithOrWithoutARecord) {
  // Of 20 frames only 13 are kept, so recovery has to report 13 with index 12 as the last.
  ClipFile clip(R"({"frames": 20, "channels": 1, "unfinished": true, "cut_after_frames": 13,
                    "frames_per_partition": 4})");
  kovamxf_recovery_record_t record{};
  {
    // No record is given, so the count has to be found from the file itself. The inner scope
    // closes this container before the others open the clip; the record is declared outside
    // because they use it afterwards.
    MxfContainer scanned(clip.path, nullptr);
    EXPECT_TRUE(scanned.neededRecovery());
    EXPECT_EQ(scanned.getDuration(), 13u);
    scanned.getRecoveryRecord(record);
    EXPECT_EQ(record.frame_count, 13u);
  }
  // The same record with one UMID byte inverted, so it belongs to another clip while its frame
  // count still looks right. Opening with it must end in the same 13 frames as opening with the
  // clip's own record.
  kovamxf_recovery_record_t foreign = record;
  foreign.umid[20] ^= 0xff;
  for (const kovamxf_recovery_record_t* given : {&record, &foreign}) {
    MxfContainer container(clip.path, given);
    EXPECT_TRUE(container.neededRecovery());
    EXPECT_EQ(container.getDuration(), 13u);
    // The last recovered frame is the one next to the cut, where a count or offset off by one
    // would show.
    const Span& last = clip.manifest.pictures[12];
    std::vector<uint8_t> picture(last.size);
    container.readFrameData(12, picture.data(), int64_t(last.size));
    EXPECT_EQ(std::string(picture.begin(), picture.end()), clip.bytes.substr(last.offset, last.size));
  }
}

TEST(MxfContainer, BrokenFilesAreRefusedWithTheirReason) {
  TestSupport::TemporaryFolder folder("lumora-mxfcontainer");
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  std::string clip = makeClip(kClip);
  // Text and an empty file are not recognised as MXF at all, while the first 3000 bytes of a real
  // clip are recognised and then found broken, hence the different reason.
  const Case cases[] = {
      {"text.mxf", std::string(4000, 'x'), "Could not find valid MXF content"},
      {"empty.mxf", "", "Could not find valid MXF content"},
      {"cut.mxf", clip.substr(0, 3000), "Invalid or unexpected data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder.file(c.name);
    TestSupport::writeFile(path, c.bytes);
    // The error comes out of the constructor, so no container exists afterwards. The message is
    // compared whole, path included.
    std::string message = thrownMessage([&] { MxfContainer container(path, nullptr); });
    EXPECT_EQ(message, "Error opening mxf file " + path + ": " + c.message);
  }
  EXPECT_NE(thrownMessage([&] { MxfContainer container(folder.file("missing.mxf"), nullptr); }).find("Could not open file"),
            std::string::npos);
}

TEST(MxfContainer, AFileCutAfterTheOpenGivesAnErrorNotStaleBytes) {
  ClipFile clip(kClip);
  MxfContainer container(clip.path, nullptr);
  const Span& last = clip.manifest.pictures[5];
  // Cuts the file in the middle of the last picture while the container has it open. The frame
  // size known from the open is still valid, so the request passes the size check and only the
  // read itself can notice the missing half.
  ASSERT_EQ(truncate(clip.path.c_str(), off_t(last.offset + last.size / 2)), 0);
  std::vector<uint8_t> picture(last.size);
  EXPECT_NE(thrownMessage([&] { container.readFrameData(5, picture.data(), int64_t(last.size)); })
                .find("ends inside a frame"),
            std::string::npos);
}

TEST(MxfContainer, ThreadsReadingFramesAtOnceEachGetTheirOwnBytes) {
  ClipFile clip(kClip);
  MxfContainer container(clip.path, nullptr);
  // Both threads use one container, but each has its own buffer and its own counter, so the
  // container is all they contend for. Mismatches are counted here and judged after the joins.
  // Starting at 0 and 3 keeps the two on different frames in the same round: in round 4 they ask
  // for frames 4 and 1.
  auto reader = [&](uint64_t first, int& wrong) {
    for (int round = 0; round < 50; ++round) {
      uint64_t k = (first + uint64_t(round)) % 6;
      const Span& span = clip.manifest.pictures[k];
      std::vector<uint8_t> picture(span.size);
      container.readFrameData(k, picture.data(), int64_t(span.size));
      // The values are not checked; the call puts a second kind of request between the frame reads
      // of the other thread.
      uint32_t one = 0, height = 0, width = 0;
      container.getDimensions(one, height, width);
      if (std::string(picture.begin(), picture.end()) != clip.bytes.substr(span.offset, span.size)) ++wrong;
    }
  };
  int wrong[2] = {0, 0};
  // std::thread copies its arguments, and an int& cannot bind to such a copy, so the counters need
  // std::ref. The lambda is copied too, but it captures by reference, so both copies reach the
  // same container.
  std::thread a(reader, 0, std::ref(wrong[0])), b(reader, 3, std::ref(wrong[1]));
  a.join();
  b.join();
  EXPECT_EQ(wrong[0] + wrong[1], 0);
}

// The maker's metadata tells a camera clip from MXF of other tools: a clip
// without the maker's set has no camera header to read, while a camera clip
// whose header is damaged or missing from the set says it has one and fails
// to read it.
TEST(MxfContainer, CameraMetadataTellsOtherToolsFromDamagedHeaders) {
  // The two flags together name the case: false and false is a clip without the maker's set, true
  // and false a camera clip with an unusable header.
  struct Case {
    const char* config;
    bool cameraMetadata;
    bool headerReads;
  } cases[] = {
      {R"({"frames": 2})", true, true},
      {R"({"frames": 2, "generations_without_colour": [0]})", false, false},
      {R"({"frames": 2, "camera_header_size": 5000})", true, false},
      {R"({"frames": 2, "no_camera_header": true})", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    ClipFile clip(c.config);
    MxfContainer container(clip.path, nullptr);
    EXPECT_EQ(container.hasCameraMetadata(), c.cameraMetadata);
    uint8_t header[MxfContainer::kHeaderSize];
    // thrownMessage gives "no error" when nothing was thrown, so the comparison below turns the
    // text into a yes or no. The wording of a failure is not fixed here, only printed.
    const std::string message = thrownMessage([&] { container.readFrameHeader(1, header); });
    EXPECT_EQ(message == "no error", c.headerReads) << message;
  }

  TestSupport::TemporaryFolder folder;
  const std::string foreign = folder.file("ffmpeg.mxf");
  ASSERT_EQ(TestSupport::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x32:rate=24",
                                     "-frames:v", "2", "-c:v", "prores_aw", "-pix_fmt", "yuv422p10le", "-color_primaries", "bt709",
                                     "-color_trc", "bt709", "-colorspace", "bt709", foreign}),
            0);
  MxfContainer container(foreign, nullptr);
  EXPECT_FALSE(container.hasCameraMetadata());
  EXPECT_EQ(container.getEssenceType(), 4);
}

// ffmpeg leaves the colour labels out of an untagged ProRes MXF. Such a clip
// opens as its tagged twin does, taken as BT.709, with the same pictures; a
// camera clip with a label the reader does not know still fails.
TEST(MxfContainer, UntaggedProResOfOtherToolsOpensAsTheTaggedOne) {
  TestSupport::TemporaryFolder folder;
  // The arguments both encodes share. ffmpeg applies options to the output named after them, so
  // the tags have to be inserted before the path is pushed last.
  const std::vector<std::string> encode = {
      "ffmpeg",    "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x32:rate=24", "-frames:v", "2", "-c:v",
      "prores_aw", "-profile:v", "3", "-pix_fmt", "yuv422p10le"};
  const std::vector<std::string> tags = {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"};
  const std::string tagged = folder.file("tagged.mxf"), untagged = folder.file("untagged.mxf");
  std::vector<std::string> withTags = encode;
  withTags.insert(withTags.end(), tags.begin(), tags.end());
  withTags.push_back(tagged);
  std::vector<std::string> withoutTags = encode;
  withoutTags.push_back(untagged);
  ASSERT_EQ(TestSupport::runProgram(withTags), 0);
  ASSERT_EQ(TestSupport::runProgram(withoutTags), 0);

  MemoryFile file(TestSupport::readFile(untagged));
  // Opened through the C interface as well, since the labels are compared by name here and the
  // container is only asked for frames and camera metadata below.
  OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_NE(clip.get(), nullptr) << clip.status;
  const kovamxf_ul_entry_t *coding = nullptr, *transfer = nullptr, *primaries = nullptr, *equations = nullptr;
  ASSERT_EQ(kovamxf_get_clip_picture_coding_labels(clip.get(), &coding, &transfer, &primaries, &equations), 0);
  EXPECT_STREQ(coding->name, "Picture Essence Coding ProRes 422HQ");
  EXPECT_STREQ(transfer->name, "SMPTE ITU-R BT709 Transfer Characteristic");
  EXPECT_STREQ(primaries->name, "Color Primaries SMPTE ITU-R BT709");
  EXPECT_STREQ(equations->name, "Coding Equations ITU 709");

  MxfContainer own(untagged, nullptr), twin(tagged, nullptr);
  EXPECT_FALSE(own.hasCameraMetadata());
  ASSERT_EQ(own.getDuration(), twin.getDuration());
  for (uint64_t k = 0; k < 2; ++k) {
    ASSERT_EQ(own.getFrameSize(k), twin.getFrameSize(k));
    // b takes its size from a, which is right only because the sizes of both clips were asserted
    // equal just before.
    std::vector<uint8_t> a(own.getFrameSize(k)), b(a.size());
    own.readFrameData(k, a.data(), int64_t(a.size()));
    twin.readFrameData(k, b.data(), int64_t(b.size()));
    EXPECT_TRUE(a == b) << k;
  }

  // Here the transfer label is present but unknown. The open must fail, which shows that BT.709
  // stands in for an absent label and not for one the reader cannot place.
  ClipFile damaged(R"({"frames": 2, "transfer": "pq_transfer"})");
  EXPECT_EQ(thrownMessage([&] { MxfContainer container(damaged.path, nullptr); }),
            "Error opening mxf file " + damaged.path + ": Invalid or unexpected data");
}

}  // namespace MxfContainerTests
