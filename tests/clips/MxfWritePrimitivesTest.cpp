// The writer's small routines: the write cursor, BER lengths, fill items,
// typed values, local-tag headers, sound element headers and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clips/mxf/KovaMxfDictionary.h"
#include "clips/mxf/KovaMxfFile.h"
#include "MxfLogCapture.h"

namespace MxfWritePrimitivesTests {

namespace {

// Calls the writer's routines one at a time on small buffers and compares the bytes with hex text,
// which this function produces in lower case. Buffers are often filled with 0xee first, so that a
// byte still reading ee shows where writing stopped or that a refused call wrote nothing. Much of
// the output is also passed to the reading side's key and length parsers, so that both sides must
// agree. The later tests build partition packs and random index packs from the same pieces: a
// cursor, keys and BER lengths. Bare handles from kovamxf_file_alloc serve to show which calls
// insist on a write file.
std::string hex(const uint8_t* bytes, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "0123456789abcdef"[bytes[i] >> 4], text += "0123456789abcdef"[bytes[i] & 15];
  return text;
}

using LogCapture = ClipTests::MxfLogCapture;

// Frees the record without kovamxf_close, as these handles are allocated but no clip is opened on
// them.
struct HandleDeleter {
  void operator()(kovamxf_file_t* file) const { kovamxf_file_free(file); }
};

}  // namespace

TEST(MxfWritePrimitives, BerLengthsByFieldLength) {
  struct Case {
    uint64_t length;
    uint8_t field;
    int32_t result;
    uint8_t field_after;
    const char* bytes;  // what the destination holds afterwards (0xee: untouched)
  };
  // Field 0 lets the routine choose: 5 takes one byte, 200 two and 300 four, and the choice is
  // reported back through the field. Otherwise the field fixes the size: 0x123456 in 4 bytes gives
  // 83, for three length bytes, then 12 34 56. Sizes 3, 6 and 9 are refused even for the value 1.
  // A refusal may come after the first byte is written, as in 81ee for 256 in two bytes, so the
  // destination cannot be relied on then.
  const Case cases[] = {
      {0, 1, 0, 1, "00ee"},
      {127, 1, 0, 1, "7fee"},
      {128, 1, -2, 1, "eeee"},
      {5, 0, 0, 1, "05ee"},
      {200, 0, 0, 2, "81c8ee"},
      {255, 2, 0, 2, "81ffee"},
      {256, 2, -2, 2, "81ee"},
      {300, 0, 0, 4, "8300012cee"},
      {0x123456, 4, 0, 4, "83123456ee"},
      {0x123456, 2, -2, 2, "81eeee"},
      {0xffffffffull, 5, 0, 5, "84ffffffffee"},
      {0x100000000ull, 5, -2, 5, "84ee"},
      {0xffffffffffffffull, 8, 0, 8, "87ffffffffffffffee"},
      {0x100000000000000ull, 0, -2, 0, "eeee"},
      {1, 3, -2, 3, "82ee"},
      {1, 6, -2, 6, "85ee"},
      {1, 9, -2, 9, "88ee"},
  };
  for (const Case& c : cases) {
    uint8_t buffer[12];
    std::memset(buffer, 0xee, sizeof buffer);
    uint8_t field = c.field;
    EXPECT_EQ(kovamxf_write_ber_length(buffer, c.length, &field), c.result) << c.length << "/" << int(c.field);
    EXPECT_EQ(field, c.field_after) << c.length << "/" << int(c.field);
    // The expected text ends in an untouched ee, so one byte written too many fails the
    // comparison.
    size_t n = std::strlen(c.bytes) / 2;
    EXPECT_EQ(hex(buffer, n), c.bytes) << c.length << "/" << int(c.field);
    if (c.result == 0) {
      // What is written reads back through the reading side's parser.
      uint64_t parsed = 0;
      uint8_t size = 0;
      ASSERT_EQ(kovamxf_parse_length(buffer, &parsed, &size), 0);
      EXPECT_EQ(parsed, c.length);
      // The parser must find the same field size as the writer reported, or a reader would start
      // the value at the wrong byte.
      EXPECT_EQ(size, field);
    }
  }
  uint8_t field = 1;
  EXPECT_EQ(kovamxf_write_ber_length(nullptr, 1, &field), KOVAMXF_ERR_PARAM);
  uint8_t byte;
  EXPECT_EQ(kovamxf_write_ber_length(&byte, 1, nullptr), KOVAMXF_ERR_PARAM);
}

TEST(MxfWritePrimitives, FillerOfA24ByteGap) {
  uint8_t gap[24] = {};
  uint8_t field = 4;
  // The second argument is the length of the filler's value, not of the gap: 24 bytes less a
  // 16-byte key and a 4-byte length leave 4. The return value counts the header.
  ASSERT_EQ(kovamxf_write_filler_header(gap, sizeof gap - 20, &field), 20);
  EXPECT_EQ(hex(gap, 24), "060e2b34010101020301021001000000" "83000004" "00000000");
  // The filler parses as one KLV packet spanning the gap.
  uint64_t size = 0, value = 0;
  uint8_t ber = 0;
  ASSERT_EQ(kovamxf_detail::klv_size(gap, sizeof gap, &size, &value, &ber), 0);
  EXPECT_EQ(size, 24u);

  field = 1;
  uint8_t small[20];
  // A one-byte length shortens the header to 16 + 1 = 17 bytes and holds values up to 127, which
  // is why 200 is refused below.
  EXPECT_EQ(kovamxf_write_filler_header(small, 3, &field), 17);
  EXPECT_EQ(small[16], 3);
  field = 1;
  EXPECT_EQ(kovamxf_write_filler_header(small, 200, &field), KOVAMXF_ERR_RANGE);
  EXPECT_EQ(kovamxf_write_filler_header(nullptr, 4, &field), KOVAMXF_ERR_PARAM);
}

TEST(MxfWritePrimitives, TypedValuesInStoredByteOrder) {
  struct Case {
    int32_t length;
    uint32_t type;
    std::vector<uint8_t> source;  // host-order bytes of the caller's variable
    int32_t result;
    const char* bytes;
  };
  // Takes the value's bytes as they lie in memory, so the expected big-endian text holds whatever
  // the host's byte order.
  auto host = [](auto value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
  };
  const uint32_t rational[2] = {25, 1};
  std::vector<uint8_t> rational_bytes(8);
  std::memcpy(rational_bytes.data(), rational, 8);
  std::vector<uint8_t> stamp = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> uid(16), umid(32);
  // The second half of the loop overwrites uid, which ends as 0x50 to 0x5f. The bytes within each
  // array differ, so any reordering would be seen.
  for (size_t i = 0; i < umid.size(); ++i) umid[i] = uint8_t(i * 3), uid[i % 16] = uint8_t(i + 0x40);
  // With type 0 the length decides: 2, 4 and 8 bytes are stored as one big-endian integer, while
  // 16 and 32 are copied. The type matters at 8 bytes: a rational is two 32-bit numbers, so 25/1
  // becomes 00000019 00000001, where a little-endian host would swap the halves if it took them as
  // one integer. A time stamp keeps its bytes as given. An expected text of nullptr means a plain
  // copy, and an empty one compares nothing.
  const Case cases[] = {
      {1, 0, {0xab}, 0, "ab"},
      {2, 0, host(uint16_t(0x3c0a)), 0, "3c0a"},
      {4, 0, host(uint32_t(3840)), 0, "00000f00"},
      {8, 0, host(uint64_t(0x0102030405060708ull)), 0, "0102030405060708"},
      {8, KOVAMXF_TYPE_RATIONAL, rational_bytes, 0, "0000001900000001"},
      {8, KOVAMXF_TYPE_TIMESTAMP, stamp, 0, "0102030405060708"},
      {16, 0, uid, 0, nullptr},
      {32, 0, umid, 0, nullptr},
      {3, 0, {1, 2, 3}, KOVAMXF_ERR_INVALID, ""},
      {-1, 0, {1}, KOVAMXF_ERR_INVALID, ""},
  };
  for (const Case& c : cases) {
    kovamxf_ul_entry_t entry{};
    entry.length = c.length;
    entry.type = c.type;
    entry.name = "test entry";
    uint8_t out[32] = {};
    EXPECT_EQ(kovamxf_write_item(out, &entry, c.source.data()), c.result) << c.length;
    if (c.bytes)
      EXPECT_EQ(hex(out, std::strlen(c.bytes) / 2), c.bytes) << c.length;
    else
      EXPECT_EQ(std::memcmp(out, c.source.data(), c.source.size()), 0) << c.length;
  }
  // The dictionary marks rational and time-stamp items so.
  uint8_t out[8];
  ASSERT_EQ(kovamxf_write_item(out, kovamxf_ul(KOVAMXF_UL_SAMPLE_RATE), rational), 0);
  EXPECT_EQ(hex(out, 8), "0000001900000001");
}

TEST(MxfWritePrimitives, LocalTagHeaders) {
  LogCapture log;
  const kovamxf_ul_entry_t* rate = kovamxf_ul(KOVAMXF_UL_SAMPLE_RATE);
  uint8_t out[8];
  std::memset(out, 0xee, sizeof out);
  // Only the tag and length are written, but the return value and the space check include the
  // value: 2 + 2 + 8 = 12. With the third argument 1 the length takes four BER bytes, which makes
  // 14.
  EXPECT_EQ(kovamxf_add_local_tag_header_data(out, rate, 0, 8, 12), 12);
  EXPECT_EQ(hex(out, 5), "30010008ee");
  std::memset(out, 0xee, sizeof out);
  EXPECT_EQ(kovamxf_add_local_tag_header_data(out, rate, 1, 8, 14), 14);
  EXPECT_EQ(hex(out, 7), "300183000008ee");
  std::memset(out, 0xee, sizeof out);
  // One byte short of 12: the space is checked before the first write, so the buffer keeps its
  // 0xee.
  EXPECT_EQ(kovamxf_add_local_tag_header_data(out, rate, 0, 8, 11), KOVAMXF_ERR_NO_SPACE);
  EXPECT_EQ(out[0], 0xee);
  EXPECT_TRUE(log.saw("total length 12 > available length 11"));
  EXPECT_EQ(kovamxf_add_local_tag_header_data(out, kovamxf_ul(KOVAMXF_UL_PREFACE), 0, 8, 100), KOVAMXF_ERR_INVALID);
  EXPECT_TRUE(log.saw("invalid tag"));
}

TEST(MxfWritePrimitives, CursorRefusesWhatDoesNotFit) {
  LogCapture log;
  uint8_t bytes[15];
  kovamxf_wbuffer_t cursor{bytes, sizeof bytes};
  // A step too long must leave the cursor as it was, so the caller can still use it. The name and
  // number passed in appear in the log as the place of the call.
  EXPECT_EQ(kovamxf_shrink_wbuffer_start_int(&cursor, 16, "caller", 7), KOVAMXF_ERR_NO_SPACE);
  EXPECT_EQ(cursor.data, bytes);
  EXPECT_EQ(cursor.remaining, 15u);
  EXPECT_TRUE(log.saw("kovamxf_shrink_wbuffer_start_int@caller:7: length error: 16 > 15"));
  // An exact fit is allowed and leaves the cursor one past the end with nothing remaining.
  EXPECT_EQ(kovamxf_shrink_wbuffer_start_int(&cursor, 15, "caller", 8), 0);
  EXPECT_EQ(cursor.data, bytes + 15);
  EXPECT_EQ(cursor.remaining, 0u);
}

TEST(MxfWritePrimitives, KeysAndSoundElementHeaders) {
  LogCapture log;
  uint8_t out[24];
  const kovamxf_ul_entry_t* rip = kovamxf_ul(KOVAMXF_UL_RANDOM_INDEX_PACK);
  // Returns the position behind the key for the next write; without an entry it returns the
  // position it was given, so nothing is skipped.
  EXPECT_EQ(kovamxf_add_ul_key(out, rip), out + 16);
  EXPECT_EQ(std::memcmp(out, rip->key, 16), 0);
  EXPECT_EQ(kovamxf_add_ul_key(out, nullptr), out);
  EXPECT_TRUE(log.saw("internal error: no key"));

  std::unique_ptr<kovamxf_file_t, HandleDeleter> file(kovamxf_file_alloc());
  // Set directly on the bare handle, because the sound header takes its channel count from here
  // and checks the index against it.
  file->channels = 4;
  int32_t header = 0;
  std::memset(out, 0xee, sizeof out);
  ASSERT_EQ(kovamxf_write_audio_wrapper(file.get(), &header, out, 2, 6006), 0);
  EXPECT_EQ(header, 20);
  // The key ends in 04 03 02, with the channel count 4 and the index 2 in it, and 6006 is 0x1776
  // in the four-byte length. The ee behind shows that no sound data is written.
  EXPECT_EQ(hex(out, 21), "060e2b34010201010d01030116040302" "83001776ee");
  // The key is one the reading side takes for a sound element.
  EXPECT_EQ(kovamxf_check_key(out, kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT)), 0);
  // With four channels the valid indexes are 0 to 3.
  EXPECT_EQ(kovamxf_write_audio_wrapper(file.get(), &header, out, 4, 6006), KOVAMXF_ERR_RANGE);
  EXPECT_TRUE(log.saw("channel index 4 too big (4)"));
  EXPECT_EQ(kovamxf_write_audio_wrapper(file.get(), nullptr, out, 0, 1), KOVAMXF_ERR_PARAM);
}

TEST(MxfWritePrimitives, HandlesOpenedForReadingAreRefused) {
  LogCapture log;
  std::unique_ptr<kovamxf_file_t, HandleDeleter> file(kovamxf_file_alloc());
  uint8_t out[32];
  EXPECT_EQ(kovamxf_add_local_tag_header(file.get(), out, kovamxf_ul(KOVAMXF_UL_SAMPLE_RATE), 0, 8, 64, 1),
            KOVAMXF_ERR_MODE);
  EXPECT_TRUE(log.saw("kovamxf_add_local_tag_header: file is no write file"));
  std::memset(out, 0xee, sizeof out);
  // A working generator is in place, so the refusal comes from the handle's mode and not from a
  // lack of callback.
  file->callbacks.get_uuid = kovamxf_get_uuid_linux;
  kovamxf_get_uuid(file.get(), out);
  EXPECT_EQ(out[0], 0xee);
  EXPECT_TRUE(log.saw("kovamxf_get_uuid: file is no write file"));
  EXPECT_EQ(kovamxf_write_umid(file.get(), nullptr), KOVAMXF_ERR_PARAM);
  // Unlike the two calls above, this one also accepts a handle that is no write file.
  ASSERT_EQ(kovamxf_write_umid(file.get(), out), 0);
  EXPECT_EQ(std::memcmp(out, file->umid, 32), 0);
}

namespace {

uint64_t be(const uint8_t* p, unsigned n) {
  uint64_t v = 0;
  // The shift binds tighter than the or, so each step makes room for a byte and then adds it. Up
  // to 8 bytes fit; with more, the first ones would be shifted out.
  for (unsigned i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

}  // namespace

TEST(MxfPartitionPacks, SizesByEssenceAndKag) {
  struct Case {
    uint32_t kag;
    int sound, data;
    uint32_t size;
  };
  // The sound and data flags each add a 16-byte label to the 140 bytes. With a KAG of 16 the next
  // boundary, 144, leaves a gap of 4, so the size goes on to 160, whose gap of 20 just holds a
  // filler header.
  const Case cases[] = {
      {1, 0, 0, 140}, {1, 1, 0, 156}, {1, 1, 1, 172}, {1, 0, 1, 156},
      {512, 0, 0, 512}, {512, 1, 1, 512}, {256, 0, 0, 256},
      // A gap below 20 bytes cannot hold a filler: one more KAG.
      {16, 0, 0, 160}, {64, 0, 0, 192}, {128, 0, 0, 256}, {4096, 1, 0, 4096},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kovamxf_body_partition_pack_size(c.kag, c.sound, c.data), c.size)
        << c.kag << " " << c.sound << " " << c.data;
}

TEST(MxfPartitionPacks, PackFieldsAsTheReaderTakesThem) {
  LogCapture log;
  // The null in the middle is logged and left out: the pack then counts two labels and has no hole
  // between them.
  const kovamxf_ul_entry_t* labels[] = {kovamxf_ul(KOVAMXF_UL_PRORES_CONTAINER), nullptr,
                                        kovamxf_ul(KOVAMXF_UL_AES3_CONTAINER)};
  kovamxf_detail::partition_values_t v{};
  v.kind = 3;
  v.status = 4;
  v.kag = 512;
  v.this_partition = 0x123456789aull;
  v.previous_partition = 0x200;
  v.header_byte_count = 0;
  v.index_byte_count = 0x400;
  v.body_offset = 77;
  v.body_sid = 1;
  v.labels = labels;
  v.label_count = 3;
  std::vector<uint8_t> bytes(200, 0xee);
  kovamxf_wbuffer_t cursor{bytes.data(), bytes.size()};
  // 16 bytes of key, 4 of length, 88 of fixed fields and 2 * 16 of labels make 140; the length
  // field holds the last two parts, 120 or 0x78.
  ASSERT_EQ(kovamxf_detail::put_partition_pack(&cursor, v), 140);
  EXPECT_TRUE(log.saw("internal error: no key"));
  EXPECT_EQ(cursor.data, bytes.data() + 140);
  EXPECT_EQ(cursor.remaining, 60u);
  EXPECT_EQ(bytes[140], 0xee);
  const uint8_t* p = bytes.data();
  EXPECT_EQ(hex(p, 20), "060e2b34020501010d01020101030400" "83000078");
  EXPECT_EQ(kovamxf_check_key(p, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK)), 0);
  const uint8_t* value = p + 20;
  struct Field {
    unsigned at, size;
    uint64_t expected;
  };
  // Offsets count from the value, behind key and length. The 2 at offset 48 is not set in v: it
  // follows from the index byte count being other than zero.
  const Field fields[] = {{0, 2, 1},       {2, 2, 3},     {4, 4, 512}, {8, 8, 0x123456789aull}, {16, 8, 0x200},
                          {24, 8, 0},      {32, 8, 0},    {40, 8, 0x400}, {48, 4, 2},          {52, 8, 77},
                          {60, 4, 1},      {80, 4, 2},    {84, 4, 16}};
  for (const Field& f : fields) EXPECT_EQ(be(value + f.at, f.size), f.expected) << "field at " << f.at;
  EXPECT_EQ(hex(value + 64, 16), "060e2b34040101010d01020101010900");
  EXPECT_EQ(std::memcmp(value + 88, labels[0]->key, 16), 0);
  // The third label follows the first directly, at 88 + 16 = 104.
  EXPECT_EQ(std::memcmp(value + 104, labels[2]->key, 16), 0);

  // Without an index there is no IndexSID.
  v.index_byte_count = 0;
  // The first pack moved the cursor on, so it is set back to overwrite the same bytes.
  cursor = {bytes.data(), bytes.size()};
  ASSERT_EQ(kovamxf_detail::put_partition_pack(&cursor, v), 140);
  EXPECT_EQ(be(bytes.data() + 20 + 48, 4), 0u);

  // One byte less than the pack needs; the whole size must be checked before anything is written
  // or the cursor moves.
  std::vector<uint8_t> small(139, 0xee);
  cursor = {small.data(), small.size()};
  EXPECT_EQ(kovamxf_detail::put_partition_pack(&cursor, v), KOVAMXF_ERR_NO_SPACE);
  EXPECT_EQ(cursor.remaining, 139u);
  EXPECT_EQ(small[0], 0xee);
}

TEST(MxfPartitionPacks, RandomIndexPacks) {
  struct Case {
    std::vector<uint64_t> bodies;
    std::vector<uint32_t> body_sids;
    const char* sids;  // BodySID of every entry, in order
  };
  // The header's entry comes first and the footer's last, both with BodySID 0, around the body
  // partitions in order. A body listed with 0 keeps its entry, as in 01100.
  const Case cases[] = {
      {{}, {}, "00"},
      {{0x1000}, {1}, "010"},
      {{0x1000, 0x9000, 0x11000}, {1, 1, 0}, "01100"},
      {{0x1000, 0x9000, 0x11000}, {1, 1, 1}, "01110"},
  };
  for (const Case& c : cases) {
    size_t n = c.bodies.size();
    // A key of 16, a length of 4, n + 2 entries of 12 and a closing 4 bytes make 48 + 12 * n; the
    // four extra bytes reveal an overrun.
    std::vector<uint8_t> bytes(48 + 12 * n + 4, 0xee);
    kovamxf_wbuffer_t cursor{bytes.data(), bytes.size()};
    ASSERT_EQ(kovamxf_detail::put_random_index_pack(&cursor, c.bodies.data(), c.body_sids.data(), n, 0xabcdef),
              int32_t(48 + 12 * n));
    EXPECT_EQ(cursor.remaining, 4u);
    const uint8_t* p = bytes.data();
    EXPECT_EQ(kovamxf_check_key(p, kovamxf_ul(KOVAMXF_UL_RANDOM_INDEX_PACK)), 0);
    uint64_t size = 0, value = 0;
    uint8_t ber = 0;
    ASSERT_EQ(kovamxf_detail::klv_size(p, bytes.size(), &size, &value, &ber), 0);
    EXPECT_EQ(size, 48 + 12 * n);
    EXPECT_EQ(ber, 4);
    for (size_t i = 0; i < n + 2; ++i) {
      const uint8_t* entry = p + 20 + 12 * i;
      EXPECT_EQ(be(entry, 4), uint64_t(c.sids[i] - '0')) << "entry " << i;
      uint64_t offset = i == 0 ? 0 : i == n + 1 ? 0xabcdef : c.bodies[i - 1];
      EXPECT_EQ(be(entry + 4, 8), offset) << "entry " << i;
    }
    // The last four bytes repeat the size of the whole pack, key included, so a reader can find
    // its start from the end of the file.
    EXPECT_EQ(be(p + 44 + 12 * n, 4), 48 + 12 * n);
    EXPECT_EQ(bytes[48 + 12 * n], 0xee);
  }
  // Three body partitions: 84 bytes ending with the value 84.
  uint64_t three[3] = {1, 2, 3};
  uint32_t sids[3] = {1, 1, 0};
  std::vector<uint8_t> bytes(84);
  kovamxf_wbuffer_t cursor{bytes.data(), bytes.size()};
  ASSERT_EQ(kovamxf_detail::put_random_index_pack(&cursor, three, sids, 3, 4), 84);
  EXPECT_EQ(hex(bytes.data() + 80, 4), "00000054");
  // Claims one byte less than the vector holds, so an overrun would still stay within its memory.
  cursor = {bytes.data(), 83};
  EXPECT_EQ(kovamxf_detail::put_random_index_pack(&cursor, three, sids, 3, 4), KOVAMXF_ERR_NO_SPACE);
  EXPECT_EQ(cursor.remaining, 83u);
}

TEST(MxfPartitionPacks, ReadHandlesAreRefused) {
  LogCapture log;
  std::unique_ptr<kovamxf_file_t, HandleDeleter> file(kovamxf_file_alloc());
  std::vector<uint8_t> bytes(512);
  kovamxf_wbuffer_t cursor{bytes.data(), bytes.size()};
  EXPECT_EQ(kovamxf_write_partition_header(file.get(), &cursor, 2, 0, 0, 0), KOVAMXF_ERR_MODE);
  EXPECT_EQ(kovamxf_write_random_index_pack(file.get(), &cursor), KOVAMXF_ERR_MODE);
  // The null cursor is reported ahead of the wrong mode, though both apply.
  EXPECT_EQ(kovamxf_write_random_index_pack(file.get(), nullptr), KOVAMXF_ERR_PARAM);
  EXPECT_EQ(cursor.remaining, 512u);
  EXPECT_TRUE(log.saw("kovamxf_write_partition_header: file is no write file"));
}

}  // namespace MxfWritePrimitivesTests
