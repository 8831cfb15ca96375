// The library's small routines: alignment, rate codes, time stamps, BER
// sizes, time codes, the sound sequence, keys, lengths, local sets and the
// frame of reads, logs and error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ClipFixture.h"
#include "clips/mxf/KovaMxfFile.h"
#include "support/ExternalProgram.h"

namespace MxfPrimitivesTests {

using namespace ClipTests;

namespace {

// Runs a snippet in the Python interpreter and returns what it printed. A non-zero exit status
// fails the calling test but does not stop it.
std::string python(const std::string& code) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", code}, &output), 0);
  return output;
}

// Puts the high half of a byte first and uses lower-case digits, so that the text can be compared
// with the output of Python's bytes.hex().
std::string hex(const uint8_t* bytes, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "0123456789abcdef"[bytes[i] >> 4], text += "0123456789abcdef"[bytes[i] & 15];
  return text;
}

// Kept at namespace scope because the log callback is a plain function without a user pointer. A
// test that uses it has to clear it first.
std::vector<std::string> logged;
void capture(const char* text, int) { logged.emplace_back(text); }

}  // namespace

TEST(MxfPrimitives, AlignmentRateCodesAndBerSizes) {
  struct Up {
    uint32_t value, alignment, gap, expected;
  };
  // The space left up to the boundary must be either zero or at least the gap, otherwise the value
  // moves one boundary further. From 492 there are exactly 20 bytes to 512, which is enough; from
  // 493 there are 19, so the result is 1024. An alignment of 0 leaves the value alone.
  for (const Up& c : {Up{0, 512, 20, 0}, Up{492, 512, 20, 512}, Up{493, 512, 20, 1024}, Up{1000, 512, 20, 1024},
                      Up{1010, 512, 20, 1536}, Up{1024, 512, 20, 1024}, Up{7, 0, 20, 7}, Up{5, 1, 0, 5}}) {
    uint32_t value = c.value;
    kovamxf_align_size32(&value, c.alignment, c.gap);
    EXPECT_EQ(value, c.expected) << c.value << " / " << c.alignment;
    int64_t wide = c.value;
    kovamxf_align_size64(&wide, c.alignment, c.gap);
    EXPECT_EQ(wide, int64_t(c.expected));
  }
  struct Down {
    uint64_t value, expected;
    uint32_t remainder;
  };
  for (const Down& c : {Down{1536, 1536, 0}, Down{1537, 1536, 1}, Down{2047, 1536, 511}}) {
    uint64_t value = c.value;
    // Starts at a value no case expects, so a remainder left unwritten shows up, even where 0 is
    // the right answer.
    uint32_t remainder = 99;
    kovamxf_align_offset64(&value, 512, &remainder);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(remainder, c.remainder);
  }
  struct Rate {
    uint32_t rate[2];
    uint8_t code;
  };
  // Code 0 stands for a rate without a code, which covers both 120/1 and a zero denominator.
  for (const Rate& c : {Rate{{24000, 1001}, 3}, Rate{{24, 1}, 2}, Rate{{25, 1}, 4}, Rate{{30000, 1001}, 7},
                        Rate{{30, 1}, 6}, Rate{{48, 1}, 8}, Rate{{50, 1}, 10}, Rate{{60000, 1001}, 13},
                        Rate{{60, 1}, 12}, Rate{{120, 1}, 0}, Rate{{24, 0}, 0}})
    EXPECT_EQ(kovamxf_get_st0326_rate(c.rate), c.code) << c.rate[0] << "/" << c.rate[1];
  struct Ber {
    uint64_t length;
    uint32_t size;
  };
  // The size includes the leading byte. Sizes go 1, 2, 4, 8: a length of 256 would fit in three
  // bytes but is given 4, and 2^24 goes straight to 8. The largest length that fits is 2^56 - 1;
  // beyond that the answer is 0.
  for (const Ber& c : {Ber{0, 1}, Ber{127, 1}, Ber{128, 2}, Ber{255, 2}, Ber{256, 4}, Ber{300, 4},
                       Ber{16777215, 4}, Ber{16777216, 8}, Ber{72057594037927935ull, 8}, Ber{UINT64_MAX, 0}})
    EXPECT_EQ(kovamxf_minimum_ber_field_length(c.length), c.size) << c.length;
}

TEST(MxfPrimitives, DropFrameTimeCodesSkipFpsOver15FrameNumbers) {
  struct Case {
    uint32_t rate;
    int drop;
    uint32_t frames;
    uint32_t bcd;
  };
  // Rates are in thousandths of a frame per second, and results are packed decimal digits in the
  // order hhmmssff. At 29.97 two frame numbers are skipped each minute except every tenth, so
  // frame 1800 is 00:01:00:02 and ten minutes hold 18000 - 18 = 17982 frames. At 59.94 four are
  // skipped. Without drop, 23.976 counts 24 to the second, and 25 hours at 24 wrap round to
  // 01:00:00:00.
  const Case cases[] = {
      {29970, 1, 1800, 0x00010002},   {29970, 1, 1799, 0x00005929},   {29970, 1, 17982, 0x00100000},
      {29970, 1, 107892, 0x01000000}, {59940, 1, 3600, 0x00010004},   {59940, 1, 3599, 0x00005959},
      {59940, 1, 35964, 0x00100000},  {59940, 1, 215784, 0x01000000}, {25000, 0, 90000, 0x01000000},
      {24000, 0, 86400 * 25, 0x01000000}, {23976, 0, 86410, 0x01000010}, {30000, 0, 1800, 0x00010000},
      // Rates no timecode counts at: none, unset (all bits), frame numbers
      // beyond two digits.
      {0, 0, 86400, 0}, {0xFFFFFFFFu, 0, 86400, 0}, {0xFFFFFFFFu, 1, 86401, 0}, {100000, 0, 199, 0x00000199},
      {101000, 0, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kovamxf_frames_to_timecode(c.rate, c.drop, c.frames), c.bcd) << c.rate << " " << c.frames;
}

TEST(MxfPrimitives, TimeStampsAreUtcAsPythonBreaksThemDown) {
  // The Python snippet below repeats these numbers, and its lines are read back one per value, so
  // both lists must keep the same order and length. Among them are 29 February 2000 and the last
  // second of 2099.
  const int64_t seconds[] = {0, 1700000000, 951782400, 4102444799};
  std::istringstream expected(python(
      "import datetime\n"
      "for s in (0, 1700000000, 951782400, 4102444799):\n"
      "  t = datetime.datetime.fromtimestamp(s, datetime.timezone.utc)\n"
      "  print(bytes([t.year >> 8, t.year & 255, t.month, t.day, t.hour, t.minute, t.second, 0]).hex())\n"));
  for (int64_t s : seconds) {
    uint8_t stamp[8];
    kovamxf_unixtime_to_timestamp(stamp, s);
    std::string line;
    std::getline(expected, line);
    EXPECT_EQ(hex(stamp, 8), line) << s;
  }
  uint8_t uuid[16] = {}, other[16] = {};
  kovamxf_get_uuid_linux(uuid);
  kovamxf_get_uuid_linux(other);
  // The high half of byte 6 holds the UUID version, and 1 is the time-based kind. Two calls in a
  // row must still give different values.
  EXPECT_EQ(uuid[6] >> 4, 1);
  EXPECT_NE(std::memcmp(uuid, other, 16), 0);
  const uint8_t text[] = "xxabcabd";
  // The "abc" at offset 2 matches for two characters and then fails, so the search has to go on
  // from there to reach offset 5. A text shorter than the pattern gives null.
  EXPECT_EQ(kovamxf_search_bytes(text, 8, reinterpret_cast<const uint8_t*>("abd"), 3), text + 5);
  EXPECT_EQ(kovamxf_search_bytes(text, 8, reinterpret_cast<const uint8_t*>("abe"), 3), nullptr);
  EXPECT_EQ(kovamxf_search_bytes(text, 2, reinterpret_cast<const uint8_t*>("abd"), 3), nullptr);
}

TEST(MxfPrimitives, SoundSequencesAndChannelItemSizes) {
  struct Case {
    uint32_t edit[2];
    int32_t result;
    uint32_t base, length, mask;
  };
  // 48000 samples at 30000/1001 frames per second are 1601.6 per frame, so the base is 1601 and
  // three frames in five carry one more: 5 * 1601 + 3 = 8008. The set bits of mask 0x15 mark those
  // three. At 60000/1001 it is 800.8, with four bits set in 0x1b. Length and mask stay 0 when the
  // division is exact. Rate 12 is refused although 4000 samples would come out even.
  for (const Case& c : {Case{{30000, 1001}, 0, 1601, 5, 0x15}, Case{{60000, 1001}, 0, 800, 5, 0x1b},
                        Case{{24000, 1001}, 0, 2002, 0, 0}, Case{{25, 1}, 0, 1920, 0, 0},
                        Case{{12, 1}, KOVAMXF_ERR_RANGE, 0, 0, 0}}) {
    kovamxf_audio_sequence_t sequence{};
    const uint32_t rate[2] = {48000, 1};
    ASSERT_EQ(kovamxf_setup_audio_sample_sequence(&sequence, rate, c.edit), c.result);
    if (c.result) continue;
    EXPECT_EQ(sequence.base, c.base);
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(sequence.mask, c.mask);
  }
  kovamxf_audio_sequence_t sequence{{0, 0}, 1601, 5, 0x15};
  // A frame with the extra sample has 1602 samples of 3 bytes, or 4806 bytes, and the next
  // multiple of 512 is 5120.
  EXPECT_EQ(kovamxf_audio_channel_offset(&sequence, 24, 512), 5120u);
  EXPECT_EQ(kovamxf_audio_channel_offset(nullptr, 24, 512), 0u);
}

TEST(MxfPrimitives, BerLengthsAndMaskedKeys) {
  struct Case {
    std::vector<uint8_t> bytes;
    // 0 asks for a BER length, whose size is then reported back. Another value is the width of a
    // plain big-endian number, so 01 02 with width 2 reads as 258.
    uint8_t size_in;
    int32_t result;
    uint64_t length;
    uint8_t size_out;
  };
  // At most seven length bytes are accepted after the leading one. The indefinite form 0x80 is
  // invalid, and so is 0x88, even with its eight bytes present. The vectors for 0x89 and for width
  // 9 hold a single byte, so these must be refused before anything further is read.
  const Case cases[] = {
      {{0x83, 0x00, 0x01, 0x00}, 0, 0, 256, 4},   {{0x7f}, 0, 0, 127, 1},
      {{0x80}, 0, KOVAMXF_ERR_INVALID, 0, 0},     {{0x88, 0, 0, 0, 0, 0, 0, 0, 1}, 0, KOVAMXF_ERR_INVALID, 0, 0},
      {{0x89}, 0, KOVAMXF_ERR_INVALID, 0, 0},     {{0x87, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 0, 0, 0xffffffffffffff, 8},
      {{0x01, 0x02}, 2, 0, 258, 2},               {{0x01}, 9, KOVAMXF_ERR_RANGE, 0, 9},
  };
  for (const Case& c : cases) {
    uint64_t length = 0;
    uint8_t size = c.size_in;
    EXPECT_EQ(kovamxf_parse_length(c.bytes.data(), &length, &size), c.result) << int(c.bytes[0]);
    if (c.result) continue;
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(size, c.size_out);
  }
  uint8_t footer[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x04, 0x02, 0x00};
  // The footer's key differs from the header's in the byte that tells the kind of partition. The
  // general partition pack key ignores that byte, while the header's key does not.
  EXPECT_EQ(kovamxf_check_key(footer, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK)), 0);
  EXPECT_EQ(kovamxf_check_key(footer, kovamxf_ul(KOVAMXF_UL_HEADER_PARTITION_PACK)), KOVAMXF_ERR_NO_MATCH);
  uint8_t preface[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x13, 0x01, 0x02, 0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2f, 0x00};
  EXPECT_EQ(kovamxf_check_key(preface, kovamxf_ul(KOVAMXF_UL_PREFACE)), 0);
  // A wrong first byte means that this is no key at all, which is reported differently from a
  // proper key that does not match.
  preface[0] = 0x07;
  EXPECT_EQ(kovamxf_check_key(preface, kovamxf_ul(KOVAMXF_UL_PREFACE)), KOVAMXF_ERR_NO_KEY);
}

TEST(MxfPrimitives, LocalSetItemsStayInsideTheirSet) {
  MemoryFile file(makeClip(R"({"frames": 1, "channels": 0})"));
  OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  ASSERT_NE(clip.get(), nullptr);
  struct Case {
    std::vector<uint8_t> set;
    // 2 means two-byte item lengths, and 0 means lengths in BER form.
    uint8_t width;
    int32_t result;
  };
  const uint8_t tag[2] = {0x12, 0x34};
  // The first case steps over a foreign item of two bytes and finds the tag with an empty value.
  // The others end too early: a length of 3 with two bytes left, a header cut short, an indefinite
  // length, and 65535 bytes claimed with none left. A set that ends cleanly without the tag is
  // reported as no match, not as invalid.
  const Case cases[] = {
      {{0x00, 0x01, 0x00, 0x02, 0xaa, 0xbb, 0x12, 0x34, 0x00, 0x00}, 2, 0},
      {{0x00, 0x01, 0x00, 0x03, 0xaa, 0xbb}, 2, KOVAMXF_ERR_INVALID},
      {{0x00, 0x01, 0x00}, 2, KOVAMXF_ERR_INVALID},
      {{0x00, 0x01, 0x80, 0x12, 0x34}, 0, KOVAMXF_ERR_INVALID},
      {{0x00, 0x01, 0x01, 0xaa}, 0, KOVAMXF_ERR_NO_MATCH},
      {{0x00, 0x01, 0x82, 0xff, 0xff}, 0, KOVAMXF_ERR_INVALID},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.set;
    uint8_t* item = nullptr;
    EXPECT_EQ(kovamxf_find_local_tag(clip.get(), &item, kovamxf_region_t{bytes.data(), bytes.size()}, tag, c.width),
              c.result);
  }
  // The item a lookup finds must fit its set too (a fuzzer's finding).
  kovamxf_ul_entry_t entry{};
  entry.tag[0] = 0x12;
  entry.tag[1] = 0x34;
  // In the first set the wanted item claims 16 bytes and has two. In the second an empty item is
  // passed, and then the wanted tag has just one of its two length bytes.
  for (std::vector<uint8_t> set : {std::vector<uint8_t>{0x12, 0x34, 0x00, 0x10, 0xaa, 0xbb},
                                   std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x12, 0x34, 0x00}}) {
    kovamxf_region_t value{};
    uint8_t width = 2;
    EXPECT_EQ(kovamxf_find_local_tag_via_key(clip.get(), &value, kovamxf_region_t{set.data(), set.size()}, &entry,
                                             &width, 0),
              KOVAMXF_ERR_INVALID);
  }
  uint32_t count = 0;
  ASSERT_EQ(kovamxf_get_number_of_identifications(clip.get(), &count), 0);
  EXPECT_EQ(count, 1u);
  // With a single identification, index 0 is the one valid choice.
  EXPECT_EQ(kovamxf_set_active_generation_index(clip.get(), 1), KOVAMXF_ERR_RANGE);
  EXPECT_EQ(kovamxf_set_active_generation_index(clip.get(), 0), 0);
}

TEST(MxfPrimitives, PrimerWithWrongElementSizeFailsEveryLookup) {
  std::string bytes = makeClip(R"({"frames": 1, "channels": 0})");
  // The primer's element size (its value bytes 4-7) read as 16.
  size_t primer = bytes.find(std::string("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x05\x01\x00", 16));
  ASSERT_NE(primer, std::string::npos);
  // The value starts after the 16-byte key and a 4-byte length field. The size is stored
  // big-endian, so value byte 7 is its low byte.
  bytes[primer + 20 + 7] = 16;
  MemoryFile file(bytes);
  OpenClip clip(file, KOVAMXF_OPEN_ACCEPT_COMPRESSED);
  // A malformed primer makes the open itself fail, with no clip handed back and the reason left in
  // the status.
  EXPECT_EQ(clip.get(), nullptr);
  EXPECT_EQ(clip.status, KOVAMXF_ERR_INVALID);
}

TEST(MxfPrimitives, ReadsLoopOverShortAnswersAndStopAtTheEnd) {
  // A data source that hands out at most 100 bytes per call and notes the position and size it was
  // asked for, which lets the test see how the library repeats its requests.
  struct Trickle {
    std::string data = std::string(4096, 'x');
    std::vector<std::pair<int64_t, uint64_t>> calls;
    static int64_t read(kovamxf_media_buffer_t* b, uint64_t o, const kovamxf_position_t* p, uint64_t s, void* u) {
      auto* self = static_cast<Trickle*>(u);
      self->calls.emplace_back(p->position, s);
      // Answers 0 at or past the end, and also keeps the unsigned subtraction below from wrapping
      // round.
      if (uint64_t(p->position) >= self->data.size()) return 0;
      uint64_t take = std::min<uint64_t>({s, 100, self->data.size() - uint64_t(p->position)});
      std::memcpy(b->data + o, self->data.data() + p->position, take);
      return int64_t(take);
    }
  } trickle;
  kovamxf_file_t* file = kovamxf_file_alloc();
  ASSERT_NE(file, nullptr);
  file->callbacks.read = &Trickle::read;
  file->callbacks.user = &trickle;
  ASSERT_EQ(kovamxf_file_init(file, 0, nullptr), 0);
  EXPECT_EQ(kovamxf_file_read(file, &file->scratch, 0, 0, 4096), 4096);
  ASSERT_GE(trickle.calls.size(), 2u);
  // After 100 of 4096 bytes the next request starts at 100 and asks for the remaining 3996.
  EXPECT_EQ(trickle.calls[1], std::make_pair(int64_t(100), uint64_t(3996)));
  trickle.calls.clear();
  // From 4000 there are 96 bytes left. The loop then asks for the missing 104, gets 0 and returns
  // the short count.
  EXPECT_EQ(kovamxf_file_read(file, &file->scratch, 0, 4000, 200), 96);
  EXPECT_EQ(trickle.calls.back().second, 104u);  // the end of the file answers 0
  trickle.calls.clear();
  // Once the file size is known, a read that starts at the end is answered without calling the
  // source.
  file->file_size = 4096;
  EXPECT_EQ(kovamxf_file_read(file, &file->scratch, 0, 4096, 10), 0);
  EXPECT_TRUE(trickle.calls.empty());
  kovamxf_close(file);
  // 0 has no text of its own, while the positive status 1 does have one.
  EXPECT_EQ(kovamxf_error_text(0), std::string("Unknown error code"));
  EXPECT_EQ(kovamxf_error_text(-16), std::string("Buffer is still busy"));
  EXPECT_EQ(kovamxf_error_text(1), std::string("Recovery of the file is needed"));
}

TEST(MxfPrimitives, LogLevelsCallbackAndTruncation) {
  logged.clear();
  kovamxf_set_log(2, capture);
  kovamxf_log(3, "dropped");
  kovamxf_log(2, "%s", std::string(1200, 'a').c_str());
  // 9 is not taken as a level. The earlier level 2 stays in force, so a message at 2 still passes
  // and one at 4 is dropped.
  kovamxf_set_log(9, capture);
  kovamxf_log(2, "kept at level %d", 2);
  kovamxf_log(4, "still dropped");
  kovamxf_set_log(2, nullptr);
  ASSERT_EQ(logged.size(), 2u);
  // The 1200 characters are cut to 1023.
  EXPECT_EQ(logged[0].size(), 1023u);
  EXPECT_EQ(logged[1], "kept at level 2");
}

TEST(MxfPrimitives, RecoveryIndexDurationFollowsTheEditRate) {
  struct Case {
    uint32_t rate[2];
    uint64_t duration;
  };
  // The duration is about ten seconds of frames at the nominal rate: 240 for 24, and 300 for
  // 30000/1001. For 25 and 50 it is less than the full ten seconds, 240 and 480 instead of 250 and
  // 500.
  for (const Case& c : {Case{{24, 1}, 240}, Case{{25, 1}, 240}, Case{{30000, 1001}, 300}, Case{{60000, 1001}, 600},
                        Case{{50, 1}, 480}, Case{{240, 1}, 2400}}) {
    kovamxf_file_t* file = kovamxf_file_alloc();
    ASSERT_NE(file, nullptr);
    file->edit_rate[0] = c.rate[0];
    file->edit_rate[1] = c.rate[1];
    ASSERT_EQ(kovamxf_index_buffer_init(file, 10000), 0);
    EXPECT_EQ(file->index_duration, c.duration) << c.rate[0] << "/" << c.rate[1];
    // The recorded length has to match a segment with exactly that many entries, so the two fields
    // must change together.
    EXPECT_EQ(file->its_length, kovamxf_index_segment_size(file, uint32_t(c.duration)));
    kovamxf_file_free(file);
  }
}

}  // namespace MxfPrimitivesTests
