/*
 * Reads single frames of generated clips and checks the record, the status and the messages each
 * one leaves. readAll builds the frame index and reads the frames in its order, so frame n ends up
 * at n - 1. A full record is 268 bytes with its size in word 0, and bytes that were not read hold
 * 0xFF, which allUnset looks for. Reports gather in the owner, and several tests compare their
 * exact number, so a helper that caused one more message would break them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/DynamicMetadataRecord.h"
#include "support/TemporaryFolder.h"

namespace QtMetaFramesTests {

using QtTests::atom;
using QtTests::be32;
using QtTests::QtMetaOwner;

namespace {

struct FrameRead {
  FrameAtomHeader header;
  DynamicMetadataRecord record;
  // 99 is a status no case expects, so a read that left the field alone would show.
  int status = 99;
};

std::vector<FrameRead> readAll(QuicktimeUtil& reader) {
  QuicktimeUtil::FrameIndex index;
  EXPECT_TRUE(reader.buildFrameIndex(index));
  std::vector<FrameRead> frames;
  for (const auto& [n, p] : index) {
    frames.emplace_back();
    reader.readFrameAtoms(n, p, frames.back().header, frames.back().record, frames.back().status);
  }
  return frames;
}

uint64_t offsetOf(QuicktimeUtil& reader, uint32_t n) {
  QuicktimeUtil::FrameIndex index;
  reader.buildFrameIndex(index);
  return index.at(n);
}

bool allUnset(const DynamicMetadataRecord& record, int from, int to) {
  for (int i = from; i < to; ++i)
    if (record.bytes[i] != 0xFF) return false;
  return true;
}

}  // namespace

TEST(QtMetaFrames, RecordsOfGoodFramesInHostOrder) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(
      folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "3", "--admd-layout", "3"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  reader.readStaticKeys(false);
  const std::vector<FrameRead> frames = readAll(reader);
  ASSERT_EQ(frames.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const DynamicMetadataRecord& record = frames[i].record;
    EXPECT_EQ(frames[i].status, 0);
    EXPECT_EQ(record.word(0), 268u);
    // Names are compared as bytes since they keep their file order, while the words around them
    // come out in host order.
    EXPECT_EQ(std::memcmp(record.bytes + 4, "admd", 4), 0);
    EXPECT_EQ(std::memcmp(record.bytes + 8, "KOVA", 4), 0);
    EXPECT_EQ(record.word(12), 0x80000000u | (i + 1));
    // Words are filled with the frame's index times 0x100 plus their own offset, so frame 3 has 2
    // * 256 + 112 = 624 here, and a shifted or mixed-up record stands out.
    EXPECT_EQ(record.word(112), i * 0x100 + 112);
    EXPECT_FLOAT_EQ(record.real(244), 1.25f + i / 100.0f);
    EXPECT_EQ(record.word(264), 3u);
    uint32_t frameSize;
    std::memcpy(&frameSize, frames[i].header.data(), 4);
    EXPECT_EQ(frameSize, 64u);
  }
  EXPECT_TRUE(owner.messages.size() == 1) << owner.all();  // the key count only
}

// Each damaged frame is reported once, with the record the frame class
// leaves; the pass goes on.
TEST(QtMetaFrames, DamagedFramesReportedOnce) {
  TestSupport::TemporaryFolder folder;
  struct Case {
    const char* damage;
    const char* report;
    int level;
    uint64_t reportAfter;  // bytes after the frame's offset
    const char* alsoReported;
    int status;
    uint32_t sizeWord;
  };
  const char* noMetadata = "Invalid frame (no dynamic metadata). 2 admd atom size is 0 at pos: ";
  // A full record has 268 bytes, so 269 gets the same report as 0. A size of 8 leaves only the
  // atom's header and counts as a failed read, -2, while 200 is accepted as a short record. An
  // offset of 64 is the admd atom, right behind the 64-byte frame; inval damages the frame's size,
  // and its second message names the frame's own offset instead.
  const Case cases[] = {
      {"gap:2", "Gap Frame 2 Wrong atom type at pos : ", 4, 0, nullptr, 0, 268},
      {"inval:2", "Inval Frame 2 Wrong atom size at pos: ", 4, 0, noMetadata, 0, 0},
      {"noadmd:2", noMetadata, 3, 64, nullptr, 0, 0},
      {"admdsize:2:0", noMetadata, 3, 64, nullptr, 0, 0},
      {"admdsize:2:269", noMetadata, 3, 64, nullptr, 0, 0},
      {"admdsize:2:8", "Error Frame 2 Cannot get admd atom at pos: ", 4, 64, nullptr, -2, 0},
      {"admdsize:2:200", nullptr, 0, 0, nullptr, 0, 200},
  };
  for (const Case& c : cases) {
    const std::string path = QtTests::makeCameraMovie(
        folder.file("a.mov"),
        {"--fake-frame-size", "64", "--frames", "3", "--admd-layout", "3", "--damage", c.damage});
    QtMetaOwner owner;
    QuicktimeUtil reader(path, &owner);
    // Messages give absolute positions, so the offset is needed: a frame at 1000 has its admd atom
    // at 1064.
    const uint64_t p = offsetOf(reader, 2);
    const std::vector<FrameRead> frames = readAll(reader);
    const FrameRead& damaged = frames[1];
    EXPECT_EQ(damaged.status, c.status) << c.damage;
    EXPECT_EQ(damaged.record.word(0), c.sizeWord) << c.damage;
    if (c.report) {
      EXPECT_EQ(owner.count(c.report, c.level), 1) << c.damage << "\n" << owner.all();
      EXPECT_TRUE(owner.saw(c.report + std::to_string(p + c.reportAfter) + "\n")) << c.damage << "\n" << owner.all();
    }
    if (c.alsoReported) {
      EXPECT_TRUE(owner.saw(std::string(c.alsoReported) + std::to_string(p) + "\n", 3)) << owner.all();
    }
    // The total is exact: two messages for inval:2, none for the short record and one for the
    // others.
    EXPECT_EQ(owner.messages.size(), size_t(c.report != nullptr) + (c.alsoReported != nullptr)) << owner.all();
    if (c.sizeWord == 0) {
      EXPECT_TRUE(allUnset(damaged.record, 8, 268)) << c.damage;
    }
    // The last word read is at 196 and holds 256 + 196 = 452 for frame 2; the bytes from 200 on
    // stay unset.
    if (c.sizeWord == 200) {
      EXPECT_TRUE(allUnset(damaged.record, 200, 268));
      EXPECT_EQ(damaged.record.word(196), 1 * 0x100u + 196);
    }
    // The frames around it are read whole.
    EXPECT_EQ(frames[0].record.word(0), 268u) << c.damage;
    EXPECT_EQ(frames[2].record.word(12), 0x80000003u) << c.damage;
  }
}

TEST(QtMetaFrames, KorinFramesWithoutMetadataHaveTheirOwnWords) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(
      folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "2", "--damage", "noadmd:1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  // Must come before readAll: the wording of the report depends on the camera model, and that is
  // known only once the keys are read.
  reader.readStaticKeys(false);  // the built-in keys name a KORIN
  readAll(reader);
  EXPECT_EQ(owner.count("Frame w/o dynamic metadata. 1 admd atom size is 0 at pos: ", 3), 1) << owner.all();
}

// A frame offset at or past the end of the file: both reads fail and are
// reported; the record is unset with a size of 0.
TEST(QtMetaFrames, FramePastTheEndOfTheFile) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  // The file size is the first offset past the last byte. The clip has no frame 7, but
  // readFrameAtoms takes the position from its caller, so the index is not needed.
  const uint64_t end = static_cast<uint64_t>(reader.getFileSize());
  FrameRead frame;
  reader.readFrameAtoms(7, end, frame.header, frame.record, frame.status);
  EXPECT_EQ(frame.status, -2);
  EXPECT_EQ(frame.record.word(0), 0u);
  EXPECT_TRUE(allUnset(frame.record, 4, 268));
  EXPECT_EQ(owner.count("Error frame 7 Cannot get icpf header: " + std::to_string(end) + "\n", 4), 1) << owner.all();
  EXPECT_EQ(owner.count("Error Frame 7 Cannot get admd atom at pos: " + std::to_string(end) + "\n", 4), 1);
}

TEST(QtMetaFrames, GhostFramesComparedWithTheLastGoodNumber) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(
      folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "4", "--admd-layout", "2", "--damage",
                             "ghost:1:10", "--damage", "ghost:2:11", "--damage", "ghost:3:13", "--damage", "ghost:4:14"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  const std::vector<FrameRead> frames = readAll(reader);
  // Starts at 0, and the first number, 10, is accepted as it is. 11 follows it; 13 is not 12, so
  // previous stays at 11 and 14 is measured against 12 again.
  uint32_t previous = 0;
  std::vector<bool> ghosts;
  for (uint32_t n = 1; n <= 4; ++n) ghosts.push_back(reader.checkFrameNumber(frames[n - 1].record, n, 1000 + n, previous));
  EXPECT_EQ(ghosts, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(previous, 11u);
  EXPECT_TRUE(owner.saw("Ghost Frame 3 in admd atom at offset 1003: wrong frame number: expected 12, but saw 13\n", 4));
  EXPECT_TRUE(owner.saw("Ghost Frame 4 in admd atom at offset 1004: wrong frame number: expected 12, but saw 14\n", 4));
}

TEST(QtMetaFrames, FirstFrameOffset) {
  TestSupport::TemporaryFolder folder;
  const std::string frame = be32(40) + "icpf" + std::string(32, '\0');
  // The moov lists no frames, so the answer has to come from the atoms at the top level of the
  // file.
  const std::string moov = atom("moov", atom("free", std::string(8, '\0')));
  struct Case {
    const char* name;
    std::string bytes;
    int64_t offset;
    const char* report;
  };
  // The free atom takes 8 + 40 = 48 bytes, which is where the frame behind it begins. A result of
  // -2 means that no frame was found.
  const Case cases[] = {
      {"frame at 0", frame + moov, 0, nullptr},
      {"frame after other atoms", atom("free", std::string(40, '\0')) + frame + moov, 48, "First frame offset : 48\n"},
      {"no frame", atom("free", std::string(40, '\0')) + moov, -2, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = folder.file("f.mov");
    QtTests::writeWhole(path, c.bytes);
    QtMetaOwner owner;
    QuicktimeUtil reader(path, &owner);
    EXPECT_EQ(reader.findFirstFrameOffset(), c.offset) << c.name;
    if (c.report) {
      EXPECT_TRUE(owner.saw(c.report, 1)) << c.name << owner.all();
    }
  }
}

TEST(QtMetaFrames, DynamicMetadataVersion) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  struct Case {
    const char* model;
    const char* version;  // null: no key
    int forced;
    int expected;
  };
  // Forcing -1 leaves the choice to the key. KOVA VESTA takes 1 without a key, reads 3abc as 3 and
  // falls back to 0 for x or 7; a forced 3 beats its key, and a forced 4 gives 0. KORIN takes 1
  // from 65536 and 0 from 2 or no key, and TIKO gets 1 even where 4 is forced.
  for (const Case& c : {Case{"KOVA KORIN", nullptr, -1, 0}, Case{"KOVA KORIN", "65536", -1, 1},
                        Case{"KOVA VESTA TIKO", "3", 2, 1}, Case{"KOVA VESTA TIKO", "65536", 4, 1},
                        Case{"KOVA KORIN", "2", -1, 0}, Case{"KOVA VESTA", nullptr, -1, 1},
                        Case{"KOVA VESTA", "2", -1, 2}, Case{"KOVA VESTA", "3abc", -1, 3},
                        Case{"KOVA VESTA", "x", -1, 0}, Case{"KOVA VESTA", "7", -1, 0},
                        Case{"KOVA VESTA", "1", 3, 3}, Case{"KOVA VESTA", "1", 4, 0}, Case{"KOVA VESTA", nullptr, 0, 0}}) {
    auto& keys = reader.getKeyMap();
    keys["com.kova.camera.CameraModel"] = c.model;
    // One reader serves all the cases, so the version left by the case before must go, or a case
    // without a key would still see it.
    keys.erase("com.kova.camera.DynamicMetadataVersion");
    if (c.version) keys["com.kova.camera.DynamicMetadataVersion"] = c.version;
    reader.setMetadataVersion(c.forced);
    EXPECT_EQ(reader.getDynamicMetadataVersion(), c.expected)
        << c.model << " " << (c.version ? c.version : "-") << " " << c.forced;
  }
}

TEST(QtMetaFrames, FrameWordDump) {
  TestSupport::TemporaryFolder folder;
  const std::string path = QtTests::makeCameraMovie(folder.file("a.mov"), {"--fake-frame-size", "64", "--frames", "1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  // The top four bits are flags and the rest is the number: 0xF0000005 sets all four with number
  // 5, and 0x20000007 sets just bit 29, PREREC, with number 7.
  reader.dumpFrameNumberFlags(0xF0000005);
  reader.dumpFrameNumberFlags(0x20000007);
  ASSERT_EQ(owner.messages.size(), 2u);
  EXPECT_EQ(owner.messages[0].second, "FrameNum exploit. NUM: 5, RESERVED BIT 28 SET?, PREREC, VIEWRECMON, RUN \n");
  EXPECT_EQ(owner.messages[1].second, "FrameNum exploit. NUM: 7, PREREC\n");
}

}  // namespace QtMetaFramesTests
