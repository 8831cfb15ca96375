// Damaged clips: cut at and inside every KLV packet, BER lengths in refused or
// huge forms, counts and sizes off by one, random index packs pointing past
// the file. Every open gives a code or a handle whose every answer is a code
// or stays inside the file; nothing crashes or reads outside (run under ASan).
#include <gtest/gtest.h>

#include <functional>

#include "ClipFixture.h"

namespace MxfDamagedInputTests {

using namespace ClipTests;

namespace {

struct Packet {
  size_t offset;
  size_t value;
  size_t end;
};

// The top-level KLV packets of a clip.
std::vector<Packet> packets(const std::string& bytes) {
  std::vector<Packet> result;
  size_t at = 0;
  while (at + 17 <= bytes.size()) {
    uint8_t first = uint8_t(bytes[at + 16]);
    size_t n = first < 0x80 ? 0 : first & 0x7f;
    uint64_t length = first < 0x80 ? first : 0;
    for (size_t i = 0; i < n && at + 17 + i < bytes.size(); ++i) length = length << 8 | uint8_t(bytes[at + 17 + i]);
    size_t value = at + 17 + n;
    if (value + length > bytes.size()) break;
    result.push_back({at, value, value + length});
    at = value + length;
  }
  return result;
}

// Everything a client asks of an opened clip; every answer must lie in the file.
void exercise(const std::string& bytes, uint32_t flags) {
  MemoryFile file(bytes);
  OpenClip clip(file, flags);
  if (!clip.get()) {
    EXPECT_LT(clip.status, 0);
    return;
  }
  if (clip.status == KOVAMXF_RECOVERY_NEEDED) {
    kovamxf_recovery_record_t record{};
    if (kovamxf_attempt_recovery(clip.get(), &record) != 0) return;
  }
  uint64_t duration = 0;
  if (kovamxf_get_duration(clip.get(), &duration) != 0) return;
  uint8_t header[4096];
  kovamxf_get_clip_kova_4k_header(clip.get(), header);
  const uint8_t* lut = nullptr;
  uint8_t descriptor[192];
  kovamxf_get_clip_lut(clip.get(), 0, &lut, descriptor);
  for (uint64_t k = 0; k < std::min<uint64_t>(duration, 8); ++k) {
    uint64_t offset = 0, size = 0;
    if (kovamxf_get_video_frame_span(clip.get(), k, &offset, &size) == 0) {
      EXPECT_LE(offset, bytes.size());
    }
    kovamxf_get_frame_kova_metadata(clip.get(), k, header);
    for (uint32_t c = 0; c < 2; ++c)
      if (kovamxf_get_audio_frame_span(clip.get(), k, c, &offset, &size) == 0) {
        EXPECT_LE(offset, bytes.size());
      }
    kovamxf_index_data_t index{};
    kovamxf_get_index_data(clip.get(), k, &index);
  }
}

void sweep(const std::string& bytes, const std::function<void(std::string&, const Packet&, int)>& damage, int variants) {
  std::vector<Packet> all = packets(bytes);
  ASSERT_GT(all.size(), 20u);
  for (const Packet& packet : all)
    for (int variant = 0; variant < variants; ++variant) {
      std::string copy = bytes;
      damage(copy, packet, variant);
      SCOPED_TRACE("packet at " + std::to_string(packet.offset) + " variant " + std::to_string(variant));
      exercise(copy, KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY);
      exercise(copy, KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_VERIFY);
    }
}

const char* kClip = R"({"frames": 5, "channels": 2, "frames_per_partition": 2, "index_duration": 2, "kag": 1,
                        "data_item": true, "crc": 2})";

}  // namespace

TEST(MxfDamagedInput, CutsAtAndInsideEveryPacket) {
  std::string bytes = makeClip(kClip);
  sweep(bytes, [](std::string& copy, const Packet& p, int variant) {
    const size_t cuts[] = {p.offset, p.offset + 10, p.value - 1, (p.value + p.end) / 2, p.end - 1};
    copy.resize(std::min(copy.size(), cuts[variant]));
  }, 5);
}

TEST(MxfDamagedInput, BerLengthsInRefusedOrHugeForms) {
  std::string bytes = makeClip(kClip);
  sweep(bytes, [](std::string& copy, const Packet& p, int variant) {
    const uint8_t forms[][5] = {{0x80}, {0x88, 0, 0, 0}, {0x89}, {0x83, 0xff, 0xff, 0xff}, {0x84, 0xff, 0xff, 0xff}};
    size_t n = std::min<size_t>(p.value - p.offset - 16, variant == 0 || variant == 2 ? 1 : 4);
    for (size_t i = 0; i < n; ++i) copy[p.offset + 16 + i] = char(forms[variant][i]);
  }, 5);
}

TEST(MxfDamagedInput, CountsAndSizesOffByOne) {
  std::string bytes = makeClip(kClip);
  sweep(bytes, [](std::string& copy, const Packet& p, int variant) {
    // Batch counts and element sizes sit at the start of values and items;
    // nudge a word at a few places of each value.
    size_t at = p.value + size_t(variant) * 4 + (variant >= 2 ? 4 : 0);
    if (at + 4 > p.end) return;
    uint8_t& last = reinterpret_cast<uint8_t&>(copy[at + 3]);
    last = uint8_t(last + (variant % 2 ? 1 : 0xff));
  }, 4);
}

TEST(MxfDamagedInput, RandomIndexPackEntriesPastTheFile) {
  std::string bytes = makeClip(kClip);
  std::vector<Packet> all = packets(bytes);
  const Packet& rip = all.back();
  ASSERT_EQ(uint8_t(bytes[rip.offset + 13]), 0x11);
  for (size_t entry = rip.value; entry + 12 <= rip.end - 4; entry += 12)
    for (uint64_t value : {uint64_t(bytes.size()), uint64_t(bytes.size()) * 1000, UINT64_MAX}) {
      std::string copy = bytes;
      for (int i = 0; i < 8; ++i) copy[entry + 4 + size_t(i)] = char(value >> (56 - 8 * i));
      exercise(copy, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
      exercise(copy, KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY);
    }
  // A pack of one entry, and one whose overall length is off by one.
  for (int variant = 0; variant < 2; ++variant) {
    std::string copy = bytes;
    size_t length = rip.end - rip.value;
    if (variant == 0) {
      copy.erase(rip.value, length - 16);
      copy[rip.offset + 19] = 16;
    } else {
      copy[rip.end - 1] = char(copy[rip.end - 1] + 1);
    }
    MemoryFile file(copy);
    OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
    EXPECT_EQ(clip.get(), nullptr);
    EXPECT_EQ(clip.status, KOVAMXF_ERR_INVALID);
  }
}

}  // namespace MxfDamagedInputTests
