// The per-frame scan of MXF clips by byte pattern: where frames are found in
// files laid out by hand (window and read edges, frames closer than a
// window, items without their key, blocks cut by the end of the file), the
// frame words against the MXF library's own per-frame header on a generated
// clip, progress, catalogue filtering and stopping on a boost thread.
#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "ClipFixture.h"
#include "QtMetaOwner.h"
#include "clips/mxfmeta/BytePattern.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MxfMetaDynamicScanTests {

using KovaRawMeta::KovaFileHeaderV3;
using TestSupport::TemporaryFolder;

namespace {

using Groups = std::vector<std::vector<MetaDataGroup>>;
using Headers = std::vector<KovaFileHeaderV3>;

// A 256-byte block whose big-endian word i is 0xB0000000 + id * 256 + i.
std::string block(uint32_t id) {
  std::string bytes;
  for (uint32_t i = 0; i < 64; ++i) {
    const uint32_t word = 0xB0000000u + id * 256 + i;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char(word >> shift);
  }
  return bytes;
}

// A file of filler with pieces put at their offsets.
struct Layout {
  size_t size;
  std::vector<std::pair<size_t, std::string>> pieces;
  std::string bytes() const {
    std::string file(size, 'z');
    for (const auto& [at, piece] : pieces) file.replace(at, piece.size(), piece);
    return file.substr(0, size);
  }
};

const std::string kKey(MxfPatterns::frameSetKey);
const std::string kItem(MxfPatterns::frameItemPrefix);

// One frame's markers and block: the key, a gap, the item prefix, the block.
std::string frame(uint32_t id, size_t gap = 4) { return kKey + std::string(gap, 'g') + kItem + block(id); }

// The frame id each header's exposure word (word 20) comes from.
std::vector<uint32_t> frameIds(const Headers& headers) {
  std::vector<uint32_t> ids;
  for (const KovaFileHeaderV3& header : headers) ids.push_back((header.u32(352 + 44) - 0xB0000000u - 20) / 256);
  return ids;
}

}  // namespace

TEST(MxfMetaDynamicScan, FindsEveryFrameWhereverItLies) {
  struct Case {
    const char* what;
    Layout layout;
    std::vector<uint32_t> ids;
    const char* warning;  // level 4, "" for none
  };
  std::vector<std::pair<size_t, std::string>> close;
  for (uint32_t k = 0; k < 5; ++k) close.push_back({k * frame(k).size(), frame(k)});
  std::vector<std::pair<size_t, std::string>> gap = close;
  gap[2].second = kKey + std::string(frame(2).size() - kKey.size(), 'g');
  const size_t mebibyte = size_t(1) << 20;
  const Case cases[] = {
      {"key at a window start, item 120 bytes on", {1024, {{256, kKey + std::string(104, 'g') + kItem + block(7)}}},
       {7}, ""},
      {"item without a key in front", {1024, {{10, kItem + block(1)}, {600, kKey}}}, {}, ""},
      {"frames closer than a window", {5 * frame(0).size(), close}, {0, 1, 2, 3, 4}, ""},
      {"key across a read edge", {mebibyte + 4096, {{mebibyte - 7, frame(3)}}}, {3}, ""},
      {"item across a read edge", {mebibyte + 4096, {{mebibyte - 30, frame(3)}}}, {3}, ""},
      {"frame in the short tail", {1000, {{1000 - frame(9).size(), frame(9)}}}, {9}, ""},
      // The estimate from the first two keys is far off here.
      {"item belongs to the later key", {1024, {{0, kKey}, {100, frame(5)}}}, {5},
       "Dynamic metadata found for 1 of about 15 frames.\n"},
      {"item out of reach of its key", {8192, {{0, kKey}, {5000, kItem + block(1)}}}, {}, ""},
      {"a frame without its item", {5 * frame(0).size(), gap}, {0, 1, 3, 4},
       "Dynamic metadata found for 4 of about 5 frames.\n"},
      {"block cut by the end of the file", {600, {{0, frame(1)}, {400, kKey + kItem + block(2)}}}, {1},
       "Could not read dynamic meta data at offset: 443\n"},
  };
  TemporaryFolder folder{"lumora-mxfmeta-scan"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.file("clip.mxf");
    TestSupport::writeFile(path, c.layout.bytes());
    QtTests::QtMetaOwner owner;
    MxfUtil util(path, &owner);
    Groups groups;
    Headers headers;
    util.readDynamicMetadata(groups, headers, 0, false);
    EXPECT_EQ(frameIds(headers), c.ids);
    ASSERT_EQ(groups.size(), headers.size());
    std::vector<int32_t> progress;
    std::vector<std::string> sets;
    for (size_t k = 0; k < c.ids.size(); ++k) {
      progress.push_back(int32_t(k + 1));
      sets.insert(sets.end(), {"Primary", "Custom"});
    }
    EXPECT_EQ(owner.progress, progress);
    EXPECT_EQ(owner.outputSets, sets);
    if (*c.warning) {
      EXPECT_EQ(owner.count(c.warning, 4), 1) << owner.all();
    }
    EXPECT_EQ(owner.count("", 4), *c.warning ? 1 : 0) << owner.all();
  }
}

TEST(MxfMetaDynamicScan, WholeBlockBecomesTheRecord) {
  TemporaryFolder folder{"lumora-mxfmeta-scan"};
  const std::string path = folder.file("clip.mxf");
  TestSupport::writeFile(path, Layout{2048, {{300, frame(6)}}}.bytes());
  QtTests::QtMetaOwner owner;
  MxfUtil util(path, &owner);
  util.setUseDynamicMetadata(true);
  Groups groups;
  Headers headers;
  util.readDynamicMetadata(groups, headers, 0, false);
  ASSERT_EQ(headers.size(), 1u);
  const KovaFileHeaderV3& header = headers[0];
  const auto word = [](uint32_t i) { return 0xB0000600u + i; };
  // Word i is block bytes 4i to 4i + 3: exposure, shutter, master timecode,
  // lens (version 2 without static keys), GPS and camera position.
  for (const auto& [at, i] : {std::pair{352 + 44, 20u}, {352 + 48, 21u}, {352 + 72, 25u}, {352 + 76, 26u},
                              {352 + 84, 2u}, {880 + 8, 41u}, {880 + 12, 42u}, {880 + 20, 43u}, {1080 + 4, 48u},
                              {1080 + 36, 56u}, {1080 + 40, 57u}})
    EXPECT_EQ(header.u32(at), word(i)) << at;
  // Without static keys no key field is set: the clip section is untouched.
  for (int at = 1264; at < 1264 + 552; ++at) ASSERT_EQ(header.bytes[at], 0xFF) << at;
  EXPECT_EQ(groups[0].front().name, "Time Code");
}

TEST(MxfMetaDynamicScan, FrameWordsMatchTheLibrarysFrameHeaders) {
  const std::string xml =
      "<Clip><com.kova.camera.DynamicMetadataVersion value=\\\"2\\\"/>"
      "<com.kova.camera.ReelName value=\\\"R042\\\"/></Clip>";
  // The lens set alone in the picture metadata set, and after a UMID set.
  for (const char* layout : {R"("umid_element": false)", R"("umid_element": true)"}) {
    SCOPED_TRACE(layout);
    std::string bytes = ClipTests::makeClip(R"({"frames": 9, "channels": 1, "frames_per_partition": 4, )" +
                                            std::string(layout) + R"(, "static_xml": ")" + xml + R"("})");
    TemporaryFolder folder{"lumora-mxfmeta-scan"};
    const std::string path = folder.file("clip.mxf");
    TestSupport::writeFile(path, bytes);
    QtTests::QtMetaOwner owner;
    MxfUtil util(path, &owner);
    util.setUseDynamicMetadata(true);
    Groups groups;
    Headers headers;
    util.readDynamicMetadata(groups, headers, 0, true);
    ASSERT_EQ(headers.size(), 9u) << owner.all();
    EXPECT_EQ(util.metadataVersion(), 2);

    ClipTests::MemoryFile memory(bytes);
    ClipTests::OpenClip clip(memory, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
    ASSERT_NE(clip.get(), nullptr);
    for (uint64_t k = 0; k < 9; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      KovaFileHeaderV3 library;
      ASSERT_EQ(kovamxf_get_frame_kova_metadata(clip.get(), k, library.bytes), 0);
      // Exposure, lens focus distance, focal length and iris, camera tilt and roll.
      for (int at : {396, 888, 892, 900, 1116, 1120}) EXPECT_EQ(headers[k].u32(at), library.u32(at)) << at;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(headers[k].bytes) + 1264 + 8, 4), "R042");
      EXPECT_EQ(groups[k].size(), 11u);
    }
  }
}

TEST(MxfMetaDynamicScan, UnreadableFileGivesNothing) {
  QtTests::QtMetaOwner owner;
  MxfUtil util("/nonexistent/clip.mxf", &owner);
  Groups groups;
  Headers headers;
  util.readDynamicMetadata(groups, headers, 0, false);
  EXPECT_TRUE(headers.empty());
  EXPECT_TRUE(owner.messages.empty());
}

// Asked to stop, the scan ends at its next window on its boost thread and
// keeps what it found.
TEST(MxfMetaDynamicScan, StopsWhenItsThreadIsInterrupted) {
  std::vector<std::pair<size_t, std::string>> frames;
  for (uint32_t k = 0; k < 6; ++k) frames.push_back({k * 2000, frame(k)});
  TemporaryFolder folder{"lumora-mxfmeta-scan"};
  const std::string path = folder.file("clip.mxf");
  TestSupport::writeFile(path, Layout{12000, frames}.bytes());

  struct StoppingOwner : QtTests::QtMetaOwner {
    boost::thread* worker = nullptr;
    void reportProgress(int32_t frame) override {
      QtMetaOwner::reportProgress(frame);
      if (frame == 2) worker->interrupt();
    }
  } owner;
  std::promise<void> ready;
  std::shared_future<void> go = ready.get_future().share();
  bool interrupted = false;
  Headers headers;
  boost::thread worker([&] {
    go.wait();
    MxfUtil util(path, &owner);
    Groups groups;
    try {
      util.readDynamicMetadata(groups, headers, 0, false);
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  owner.worker = &worker;
  ready.set_value();
  worker.join();
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(owner.progress, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(frameIds(headers), (std::vector<uint32_t>{0, 1}));
}

}  // namespace MxfMetaDynamicScanTests
