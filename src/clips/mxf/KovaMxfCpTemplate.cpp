// The content-package template: the system item, checksum and per-frame
// metadata elements and the data element, byte for byte, with zeroed values
// where each frame puts its own.
#include <cinttypes>
#include <cstring>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/KovaMxfDictionary.h"

namespace {

using Key = uint8_t[16];
// These three offsets follow from the order of writes in system_item and must move with it. This
// one is 16 + 4 + 1 + 1 + 5 + 16 + 17 + 1, the start of the 16 zero bytes after the flag byte.
constexpr uint32_t kTimecodeOffset = 61;
// The last two of the five zero bytes that begin at 22.
constexpr uint32_t kContinuityOffset = 25;
// First pack 77 bytes, then key, length and 3 bytes of the second set: 77 + 16 + 4 + 3.
constexpr uint32_t kUmidOffset = 100;

// A cursor over one template buffer that refuses pieces beyond its end.
struct Writer {
  uint8_t* base;
  uint64_t length;
  uint64_t at = 0;
  // The first error sticks and turns each later write into a no-op, so the element writers need no
  // checks and the caller looks here once at the end.
  int32_t error = 0;

  // check is a number unique to the calling line. It appears in the log only, to tell which piece
  // did not fit.
  bool room(uint64_t n, int check) {
    if (error) return false;
    if (at + n <= length) return true;
    kovamxf_log(0, "%s:%d entry of len %" PRIu64 " does not fit, current: %" PRIu64 ", max: %" PRIu64,
                "kovamxf_create_cp_template", check, n, at, length);
    error = KOVAMXF_ERR_NO_SPACE;
    return false;
  }
  void bytes(const uint8_t* p, uint64_t n, int check) {
    if (!room(n, check)) return;
    std::memcpy(base + at, p, n);
    at += n;
  }
  void number(uint64_t value, unsigned n, int check) {
    if (!room(n, check)) return;
    Kova::storeBigBytes(base + at, value, n);
    at += n;
  }
  // The length field always takes four bytes, whatever the value, so the fixed offsets and the
  // calculated lengths hold.
  void ber4(uint64_t value, int check) {
    if (!room(4, check)) return;
    uint8_t field = 4;
    kovamxf_write_ber_length(base + at, value, &field);
    at += 4;
  }
  void zeros(uint64_t n, int check) {
    if (!room(n, check)) return;
    at += n;  // the buffer is zero-filled
  }
  // Closes the buffer with a fill item up to its length.
  void fill(int check) {
    if (error || at == length) return;
    // A rest of 1 to 19 bytes cannot hold a fill item. The request is chosen to overshoot the end
    // by 20, so room logs it and sets the error: at 500 of 512 it asks for 32.
    if (length - at < 20) {
      room(length + 20 - at, check);
      return;
    }
    uint8_t field = 4;
    kovamxf_write_filler_header(base + at, length - at - 20, &field);
    at = length;
  }
};

// Writes 164 bytes in every mode. The lengths 57 and 67 are the sums of the fields behind them, so
// adding a field means changing the length, kSystemItemLength and the offsets above.
void system_item(Writer& w, const kovamxf_cp_config_t& c) {
  w.bytes(kovamxf_ul(KOVAMXF_UL_SYSTEM_METADATA_PACK)->key, 16, 1);
  w.ber4(57, 2);
  // Tells which items the package holds. A raw clip with sound and a data element gives 0x48 +
  // 0x04 + 0x02 = 0x4E.
  uint8_t bitmap = 0x48 | ((c.cp_flags & KOVAMXF_CP_FLAG_MPEG) ? 0x10 : 0) | (c.audio_channels ? 0x04 : 0) |
                   (c.data_element ? 0x02 : 0);
  w.number(bitmap, 1, 3);
  w.number(kovamxf_get_st0326_rate(c.edit_rate), 1, 4);
  w.zeros(5, 5);  // type, channel handle, continuity count
  w.bytes(kovamxf_ul(KOVAMXF_UL_MULTIPLE_MAPPINGS)->key, 16, 6);
  w.zeros(17, 7);  // creation time stamp
  w.number((c.cp_flags & KOVAMXF_CP_FLAG_MPEG) ? 0x81 : 0, 1, 8);
  w.zeros(16, 9);
  w.bytes(kovamxf_ul(KOVAMXF_UL_PACKAGE_METADATA_SET)->key, 16, 10);
  w.ber4(67, 11);
  w.number(0x83, 1, 12);
  w.number(0x40, 2, 13);
  w.zeros(64, 14);  // UMID and source UMID
}

// The offset of the values is recorded for whoever fills them in per frame. It stays 0 when the
// set is left out.
void checksum_element(Writer& w, kovamxf_cp_config_t& c) {
  uint32_t g = ((c.encoder_capabilities & 0x20) ? 1 : 0) + ((c.encoder_capabilities & 0x40) ? c.audio_channels : 0);
  if (!(c.cp_flags & KOVAMXF_CP_FLAG_CHECKSUMS) || g == 0) return;
  w.bytes(kovamxf_ul(KOVAMXF_UL_CRC_SET)->key, 16, 20);
  // For 9 checksums the value is 48 bytes: tag 2, item length 2, count 4, element size 4 and 36 of
  // data. The item length below is 44, because it leaves out the tag and itself.
  w.ber4(12 + 4 * g, 21);
  w.number(0xFFFF, 2, 22);
  w.number((g + 2) * 4, 2, 23);
  w.number(g, 4, 24);
  w.number(4, 4, 25);
  c.checksum_offset = uint32_t(w.at);
  w.zeros(4 * g, 26);
}

void picture_metadata(Writer& w, kovamxf_cp_config_t& c) {
  const uint32_t* r = c.metadata_reserves;
  bool lens = r[17] || r[18], camera = r[19];
  if (!lens && !camera) return;
  // Type 17 is wrapped in an item with a 2-byte tag and a 2-byte length, hence the 4. Type 18 is
  // reserved as it is, without a wrapper.
  uint64_t lens_value = r[18] + (r[17] ? 4 + r[17] : 0);
  // Each element has 23 bytes ahead of its value: tag 1, length 2, unit key 16 and unit length 4.
  uint64_t set_length = (lens ? 23 + lens_value : 0) + (camera ? 23 + r[19] : 0);
  Key key;
  std::memcpy(key, kovamxf_ul(KOVAMXF_UL_PICTURE_METADATA_SET)->key, 16);
  // The last key byte carries the number of elements, 1 or 2. The key is copied first so that the
  // dictionary's entry stays unchanged.
  key[15] = uint8_t((lens ? 1 : 0) + (camera ? 1 : 0));
  w.bytes(key, 16, 30);
  w.ber4(set_length, 31);
  if (lens) {
    w.number(0x88, 1, 32);
    w.number(20 + lens_value, 2, 33);
    w.bytes(kovamxf_ul(KOVAMXF_UL_RDD18_LENS_UNIT)->key, 16, 34);
    w.ber4(lens_value, 35);
    if (r[17]) {
      w.number(0x8200, 2, 36);
      w.number(r[17], 2, 37);
      c.frame_metadata_positions[0] = uint32_t(w.at);
      w.zeros(r[17], 38);
    }
    // Recorded even if type 18 has no reserve. kovamxf_put_frame_metadata_cp then never uses it,
    // since it accepts only the reserved size and returns early for 0.
    c.frame_metadata_positions[1] = uint32_t(w.at);
    w.zeros(r[18], 39);
  }
  if (camera) {
    w.number(0x88, 1, 40);
    w.number(r[19] + 20, 2, 41);
    w.bytes(kovamxf_ul(KOVAMXF_UL_RDD18_CAMERA_UNIT)->key, 16, 42);
    w.ber4(r[19], 43);
    c.frame_metadata_positions[2] = uint32_t(w.at);
    w.zeros(r[19], 44);
  }
}

// Positions are counted from the start of the data part, not from the header, because its writer
// begins there. The slots keep their meaning across modes: 0 for types 17 and 22, 1 for 18 and 21,
// 2 for 19 and 20.
void data_element(Writer& w, kovamxf_cp_config_t& c) {
  const uint32_t* r = c.metadata_reserves;
  uint64_t value = 36 + (r[20] ? r[20] + 20 : 0) + (r[21] ? r[21] + 20 : 0) + (r[22] ? r[22] + 40 : 0);
  Key key;
  std::memcpy(key, kovamxf_ul(KOVAMXF_UL_AUX_DATA_ELEMENT)->key, 16);
  w.bytes(key, 16, 50);
  w.ber4(value, 51);
  w.bytes(kovamxf_ul(KOVAMXF_UL_GENERATION_UID)->key, 16, 52);
  w.ber4(16, 53);
  c.generation_uid_offset = uint32_t(w.at);
  w.zeros(16, 54);
  if (r[20]) {
    w.bytes(kovamxf_ul(KOVAMXF_UL_RDD18_CAMERA_UNIT)->key, 16, 55);
    w.ber4(r[20], 56);
    c.frame_metadata_positions[2] = uint32_t(w.at);
    w.zeros(r[20], 57);
  }
  if (r[21]) {
    w.bytes(kovamxf_ul(KOVAMXF_UL_RDD18_LENS_UNIT)->key, 16, 58);
    w.ber4(r[21], 59);
    c.frame_metadata_positions[1] = uint32_t(w.at);
    w.zeros(r[21], 60);
  }
  if (r[22]) {
    w.bytes(kovamxf_ul(KOVAMXF_UL_USER_ACQUISITION)->key, 16, 61);
    // The extra 20 bytes are the label item: tag 2, length 2 and a 16-byte label.
    w.ber4(r[22] + 20, 62);
    w.number(0xE000, 2, 63);
    w.number(16, 2, 64);
    w.bytes(kovamxf_ul(KOVAMXF_UL_FRAME_ACQUISITION_LABEL)->key, 16, 65);
    c.frame_metadata_positions[0] = uint32_t(w.at);
    w.zeros(r[22], 66);
  }
}

}  // namespace

void kovamxf_cp_template_free(kovamxf_cp_template_t* cp_template) {
  if (!cp_template) return;
  // header and data point into one buffer, so a single release serves both, and both pointers are
  // cleared with it.
  kovamxf_detail::shared_buffer_storage_free(cp_template);
  cp_template->header = cp_template->data = nullptr;
  cp_template->header_length = cp_template->data_length = 0;
}

// The lengths are worked out before the old template is released. A configuration error therefore
// leaves the old one in place, while a later failure leaves none.
int32_t kovamxf_create_cp_template(kovamxf_cp_config_t* config, kovamxf_cp_template_t* cp_template) {
  if (!config || !cp_template) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  int32_t header = kovamxf_calculate_cp_header_length(config);
  int32_t data = kovamxf_calculate_cp_data_length(config);
  if (header <= 0) return header < 0 ? header : KOVAMXF_ERR_INVALID;
  if (data < 0) return data;
  // With essence alignment, room for the picture's key and length is allocated behind the data
  // part. Neither header_length nor data_length counts it.
  uint64_t extra = (config->cp_flags & KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV) ? config->sizes.video_hdr : 0;
  uint64_t total = uint64_t(header) + uint64_t(data) + extra;
  kovamxf_cp_template_free(cp_template);
  uint8_t* buffer = kovamxf_detail::shared_buffer_storage(cp_template, total);
  if (!buffer) {
    kovamxf_log(0, "%s: alloc of %lu bytes for cp_header buffer failed", __func__, static_cast<unsigned long>(total));
    return KOVAMXF_ERR_ALLOC;
  }
  cp_template->header = buffer;
  cp_template->header_length = uint64_t(header);
  cp_template->data = buffer + header;
  cp_template->data_length = uint64_t(data);

  config->timecode_offset = kTimecodeOffset;
  config->continuity_offset = kContinuityOffset;
  config->umid_offset = kUmidOffset;
  config->checksum_offset = 0;
  // 0 marks a slot that this template lacks. No real position can be 0, because a key always comes
  // before the value.
  for (uint32_t& position : config->frame_metadata_positions) position = 0;

  Writer head{buffer, uint64_t(header)};
  system_item(head, *config);
  if (config->metadata_mode == 0) {
    checksum_element(head, *config);
    picture_metadata(head, *config);
  }
  head.fill(15);
  int32_t result = head.error;
  if (!result && config->metadata_mode == 1) {
    Writer tail{cp_template->data, uint64_t(data)};
    data_element(tail, *config);
    tail.fill(67);
    result = tail.error;
  }
  // A template that did not fit is released at once, so the caller never holds a half-written one.
  if (result) kovamxf_cp_template_free(cp_template);
  return result;
}

// Copies one frame's metadata into its reserved place. An empty value is accepted and changes
// nothing, so the previous frame's bytes remain there.
int32_t kovamxf_put_frame_metadata_cp(kovamxf_cp_config_t* config, kovamxf_cp_template_t* cp_template, uint32_t type,
                                      const void* data, uint32_t size) {
  if (!config || !cp_template || (size && !data)) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (size == 0) return 0;
  if (type < 17 || type > 22) {
    kovamxf_log(0, "%s: called with invalid data type %lu", __func__, static_cast<unsigned long>(type));
    return KOVAMXF_ERR_PARAM;
  }
  // The lengths around the slot are already written into the template, so a shorter or longer
  // value would contradict them.
  if (size != config->metadata_reserves[type]) {
    kovamxf_log(0, "%s: called with invalid size %lu (should be %lu), type %lu", __func__,
                static_cast<unsigned long>(size), static_cast<unsigned long>(config->metadata_reserves[type]),
                static_cast<unsigned long>(type));
    return KOVAMXF_ERR_INVALID;
  }
  // Types 17-19 live in the header part, 20-22 in the data element; a type
  // of the other place has no slot in this template.
  bool in_data = config->metadata_mode == 1;
  if (in_data != (type >= 20)) {
    kovamxf_log(0, "%s: no slot for data type %lu in metadata mode %u", __func__, static_cast<unsigned long>(type),
                config->metadata_mode);
    return KOVAMXF_ERR_INVALID;
  }
  // Indexed by type - 17. Types 20 to 22 run in the reverse order of 17 to 19: type 20 is entry 3
  // and shares slot 2 with type 19.
  static const uint32_t slot_of_type[6] = {0, 1, 2, 2, 1, 0};
  uint64_t offset = config->frame_metadata_positions[slot_of_type[type - 17]];
  uint8_t* target = in_data ? cp_template->data : cp_template->header;
  uint64_t length = in_data ? cp_template->data_length : cp_template->header_length;
  // The sum is formed in 64 bits and cannot wrap before it is compared.
  if (!target || offset == 0 || offset + size > length) {
    kovamxf_log(0, "%s: invalid data, %lu > %lu", __func__, static_cast<unsigned long>(offset + size),
                static_cast<unsigned long>(length));
    return KOVAMXF_ERR_INVALID;
  }
  std::memcpy(target + offset, data, size);
  return 0;
}
