// A content package already in memory: its items, CRCs, dynamic metadata
// block and the RDD 18 sets of its data item.
#include <gtest/gtest.h>

#include <cstring>

#include "ClipFixture.h"

namespace MxfContentPackageTests {

using namespace ClipTests;

TEST(MxfContentPackage, PackagesInMemoryAreDescribedItemByItem) {
  Manifest manifest;
  MemoryFile file(makeClip(R"({"frames": 6, "channels": 2, "crc": 3, "data_item": true, "frames_per_partition": 3,
                              "index_duration": 3})",
                           &manifest));
  OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_NE(clip.get(), nullptr);
  // With three frames per partition and per index segment, frame 0 lies in the first of each and
  // frame 4 in the second, so offsets must also hold beyond the first segment.
  for (uint64_t k : {0u, 4u}) {
    SCOPED_TRACE(k);
    kovamxf_index_data_t index{};
    ASSERT_EQ(kovamxf_get_index_data(clip.get(), k, &index), 0);
    EXPECT_EQ(index.offset, manifest.cp_offsets[k]);
    EXPECT_EQ(index.flags, 0x80);
    std::string bytes = readSpan(file.bytes(), index.offset, index.length);
    ASSERT_EQ(bytes.size(), index.length);
    kovamxf_cp_descriptor_t descriptor{};
    // The caller sets only the start of the package; kovamxf_get_cp_data fills in the items as
    // pointers into it. So bytes must stay alive and unchanged while the descriptor is used.
    descriptor.cp.data = reinterpret_cast<uint8_t*>(bytes.data());
    ASSERT_EQ(kovamxf_get_cp_data(clip.get(), k, &descriptor), 0);
    EXPECT_EQ(descriptor.picture_length, manifest.pictures[k].size);
    // The item pointer is at the KLV key, the manifest's offset at the value: 16 bytes of key and
    // 4 of length make the 20. Subtracting index.offset turns the file offset into one within the
    // package.
    EXPECT_EQ(descriptor.picture.data + 20 - descriptor.cp.data, int64_t(manifest.pictures[k].offset - index.offset));
    EXPECT_EQ(descriptor.sound.data + 20 - descriptor.cp.data, int64_t(manifest.audio[k][0].offset - index.offset));
    EXPECT_EQ(descriptor.samples_per_channel, 2000u);
    ASSERT_NE(descriptor.data.data, nullptr);

    const uint8_t* set = nullptr;
    int32_t length = kovamxf_dynmeta_ref_from_cp(clip.get(), &descriptor, 20, &set);
    ASSERT_EQ(length, 20);  // the camera unit set: its Instance UID item
    // An item of a local set is a 2-byte tag, a 2-byte length and the value, so a 16-byte UID
    // takes 20 bytes. The tag of Instance UID is 3c 0a.
    EXPECT_EQ(set[0], 0x3c);
    EXPECT_EQ(kovamxf_dynmeta_ref_from_cp(clip.get(), &descriptor, 18, &set), KOVAMXF_ERR_PARAM);

    uint8_t block[256];
    ASSERT_EQ(kovamxf_get_cp_dyn_metadata(clip.get(), &descriptor.cp, block), 0);
    EXPECT_EQ(block[3], uint8_t(k));

    uint32_t crc = 0, crcs[2] = {};
    ASSERT_EQ(kovamxf_get_cp_picture_checksum(clip.get(), &descriptor.cp, &crc), 0);
    // The expected CRCs carry frame and channel: for frame 4 they are c0000004 for the picture,
    // a0000400 and a0000401 for the sound. An answer from another frame or channel cannot match.
    EXPECT_EQ(crc, 0xc0000000u + k);
    ASSERT_EQ(kovamxf_get_cp_audio_checksums(clip.get(), &descriptor.cp, crcs), 0);
    EXPECT_EQ(crcs[0], 0xa0000000u + (k << 8));
    EXPECT_EQ(crcs[1], 0xa0000001u + (k << 8));
  }
}

TEST(MxfContentPackage, ChecksumsNeedTheirCount) {
  MemoryFile file(makeClip(R"({"frames": 2, "channels": 2, "crc": 1})"));
  OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_NE(clip.get(), nullptr);
  kovamxf_index_data_t index{};
  ASSERT_EQ(kovamxf_get_index_data(clip.get(), 1, &index), 0);
  std::string bytes = readSpan(file.bytes(), index.offset, index.length);
  kovamxf_media_buffer_t cp{0, reinterpret_cast<uint8_t*>(bytes.data()), 0, 0};
  uint32_t crc = 0, crcs[2] = {};
  ASSERT_EQ(kovamxf_get_cp_picture_checksum(clip.get(), &cp, &crc), 0);
  EXPECT_EQ(crc, 0xc0000001u);
  // One CRC covers the picture only; the test above has 3 for a picture and two channels.
  EXPECT_EQ(kovamxf_get_cp_audio_checksums(clip.get(), &cp, crcs), KOVAMXF_ERR_NOT_AVAILABLE);
  MemoryFile plain(makeClip(R"({"frames": 2, "channels": 1})"));
  OpenClip without(plain, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  // cp still points at the first clip's package, which does hold a CRC. The refusal therefore has
  // to come from what the opened clip declares, not from the bytes handed in.
  EXPECT_EQ(kovamxf_get_cp_picture_checksum(without.get(), &cp, &crc), KOVAMXF_ERR_NOT_AVAILABLE);
}

}  // namespace MxfContentPackageTests
