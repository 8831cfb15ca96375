// Content packages: their geometry learnt from the first frames, the picture
// span of a frame, packages in memory, CRCs and completeness checks.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

// The key and length of the KLV item at a file position.
struct ItemHead {
  // The ber field counts the bytes of the length field, so the value starts at 16 + ber. The
  // length field counts value bytes alone, while size covers the whole item and is what callers
  // add to a position to reach the next one.
  uint8_t key[16];
  uint8_t ber;
  uint64_t length;
  uint64_t size;
};

// Reads 32 bytes, enough for the key and the length field, and copies the result out, so the head
// stays usable after later reads. It needs 17 bytes at least: the key and the first length byte.
// The first four bytes of the fill key serve as the prefix that tells a key from other data.
int32_t read_head(kovamxf_file_t* file, uint64_t position, ItemHead* head) {
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  int32_t result = read_scratch(file, position, 32, &data, &available, __func__);
  if (result) return result;
  if (available < 17) return KOVAMXF_ERR_NO_KEY;
  if (std::memcmp(data, kovamxf_ul(KOVAMXF_UL_FILL)->key, 4) != 0) return KOVAMXF_ERR_NO_KEY;
  uint64_t size = 0;
  result = klv_size(data, available, &size, &head->length, &head->ber);
  // KOVAMXF_ERR_NO_SPACE means the item is longer than the bytes at hand, which is normal here
  // since the value is not read. A length field that does not parse is reported as a missing key.
  if (result && result != KOVAMXF_ERR_NO_SPACE) return result == KOVAMXF_ERR_NO_MATCH ? KOVAMXF_ERR_NO_KEY : result;
  std::memcpy(head->key, data, 16);
  head->size = size;
  return 0;
}

bool is(const ItemHead& head, kovamxf_ul_id id) { return kovamxf_check_key(head.key, kovamxf_ul(id)) == 0; }

// A null entry matches nothing, so callers can pass a key the file record may lack.
bool is(const ItemHead& head, const kovamxf_ul_entry_t* entry) { return entry && kovamxf_check_key(head.key, entry) == 0; }

// Steps over a fill item at a position, if one is there.
int32_t skip_fill(kovamxf_file_t* file, uint64_t* position) {
  // Moves the position over at most one fill item. An unreadable header is an error even when no
  // fill was expected, so callers at the end of a package decide whether that matters.
  ItemHead head{};
  int32_t result = read_head(file, *position, &head);
  if (result) return result;
  if (is(head, KOVAMXF_UL_FILL)) *position += head.size;
  return 0;
}

// The value of a system metadata pack or package metadata set read at a position.
int32_t read_value(kovamxf_file_t* file, uint64_t position, const ItemHead& head, uint64_t size, const uint8_t** value) {
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  // The size argument is the minimum the caller will look at; a longer item is accepted and its
  // tail is not requested. The value pointer handed back points into the data from read_scratch,
  // not into a copy.
  uint64_t want = 16 + head.ber + size;
  int32_t result = read_scratch(file, position, want, &data, &available, __func__);
  if (result) return result;
  if (available < want || head.length < size) return KOVAMXF_ERR_INVALID;
  *value = data + 16 + head.ber;
  return 0;
}

int32_t check_umid_value(kovamxf_file_t* file, uint64_t frame, const uint8_t* value, uint64_t length,
                         const char* function) {
  // The 67 bytes are the three header bytes plus 64 more, of which the first 32 are compared.
  if (length < 67 || value[0] != 0x83 || value[1] != 0x00 || value[2] != 0x40) {
    kovamxf_log(2, "%s: incorrect UMID header @frame_id 0x%016" PRIx64, function, frame);
    return KOVAMXF_ERR_INVALID;
  }
  uint8_t umid[32];
  std::memcpy(umid, value + 3, 32);
  // Byte 12 is set to the same value in both copies, so a difference there does not count as a
  // mismatch. The copies keep the file's own UMID unchanged.
  umid[12] = 0x13;
  uint8_t clip[32];
  std::memcpy(clip, file->umid, 32);
  clip[12] = 0x13;
  if (std::memcmp(umid, clip, 32) != 0) {
    kovamxf_log(2, "%s: UMID does not match @frame_id 0x%016" PRIx64, function, frame);
    return KOVAMXF_ERR_NO_MATCH;
  }
  return 0;
}

int32_t check_count_value(uint64_t frame, const uint8_t* value, const char* function) {
  // Bytes 5 and 6 hold the counter, so callers must have made sure of 7 value bytes. It has 16
  // bits and wraps: frame 65541 is expected to carry 5.
  uint16_t count = be16(value + 5);
  if (count != uint16_t(frame & 0xffff)) {
    kovamxf_log(2, "%s: cont_count 0x%04x does not match frame_id 0x%016" PRIx64, function, count, frame);
    return KOVAMXF_ERR_NO_MATCH;
  }
  return 0;
}

// Reads the first partition pack in 512 bytes at a position; gives its KAG,
// index byte count and the offset after the pack and a following fill.
int32_t body_partition(kovamxf_file_t* file, uint64_t position, uint32_t* kag, uint64_t* ibc, uint64_t* after,
                       const char* message) {
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  int32_t result = read_scratch(file, position, 512, &data, &available, __func__);
  if (result) return result;
  uint8_t* packet = nullptr;
  // The region type takes a mutable pointer, hence the cast; the data are just searched here.
  kovamxf_region_t region{const_cast<uint8_t*>(data), available};
  result = kovamxf_find_section(file, &packet, region, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK));
  if (result) {
    kovamxf_log(0, message, "kovamxf_init_cp_internals");
    return result;
  }
  uint64_t size = 0, length = 0;
  uint8_t ber = 0;
  uint64_t rest = available - uint64_t(packet - data);
  // Unlike read_head, this does not tolerate KOVAMXF_ERR_NO_SPACE: the whole pack must lie in the
  // bytes read. The 48 byte minimum covers the last field used, eight bytes at offset 40.
  if (klv_size(packet, rest, &size, &length, &ber) != 0 || length < 48) {
    kovamxf_log(0, "%s: partition pack size exceeded", "kovamxf_init_cp_internals");
    return KOVAMXF_ERR_INVALID;
  }
  const uint8_t* value = packet + 16 + ber;
  *kag = be32(value + 4);
  *ibc = be64(value + 40);
  uint64_t end = uint64_t(packet - data) + size;
  uint64_t fill = 0;
  // A fill needs 17 readable bytes to be recognised, but it may reach past the 512 byte window
  // because its length field is enough. A pack of 136 bytes at the start with a fill of 3960 gives
  // an offset of position + 4096.
  if (rest - size >= 17 && kovamxf_check_key(packet + size, kovamxf_ul(KOVAMXF_UL_FILL)) == 0) {
    int32_t r = klv_size(packet + size, available - end, &fill, nullptr, nullptr);
    if (r == 0 || r == KOVAMXF_ERR_NO_SPACE) end += fill;
  }
  *after = position + end;
  return 0;
}

// Skips partition packs, fill, index segments and header metadata up to the
// next content package.
int32_t next_content_package(kovamxf_file_t* file, uint64_t position, uint64_t* next) {
  // Goes from item to item by the sizes in their headers, without looking into values. The loop
  // ends at a package start, at an essence key that cannot start one, or when a header cannot be
  // read, for instance past the end of the file.
  for (;;) {
    ItemHead head{};
    int32_t result = read_head(file, position, &head);
    if (result) return result;
    // The picture key counts as a start too, because a package may come without a system item.
    if (is(head, KOVAMXF_UL_SYSTEM_ITEM) || is(head, file->picture_key)) {
      *next = position;
      return 0;
    }
    if (is(head, KOVAMXF_UL_PARTITION_PACK)) kovamxf_log(6, "%s: new partition at %" PRIu64, __func__, position);
    // Essence where a package should start: the data are damaged here.
    if (head.key[4] == 0x01 && head.key[5] == 0x02) return KOVAMXF_ERR_NO_MATCH;
    position += head.size;
  }
}

}  // namespace

namespace kovamxf_detail {

// Walks one package in its fixed order: system items and fill, picture, sound elements, data
// element, with optional fill behind the last three kinds. On an error the walk record may be
// partly filled, so callers use it after a result of 0 alone. With checks set, the continuity
// count and UMID are compared with the frame number and the file.
int32_t walk_content_package(kovamxf_file_t* file, uint64_t frame, uint64_t offset, bool checks, cp_walk_t* walk) {
  *walk = cp_walk_t{};
  uint64_t position = offset;
  ItemHead head{};
  int32_t result = read_head(file, position, &head);
  if (result) return result;
  while (is(head, KOVAMXF_UL_SYSTEM_ITEM) || is(head, KOVAMXF_UL_FILL)) {
    // These comparisons run for packs that are met on the way. A package without them passes,
    // whereas kovamxf_check_smp_cont_count and kovamxf_check_pms_umid report a missing pack as
    // KOVAMXF_ERR_NO_MATCH.
    if (checks && is(head, KOVAMXF_UL_SYSTEM_METADATA_PACK)) {
      const uint8_t* value = nullptr;
      result = read_value(file, position, head, 7, &value);
      if (!result) result = check_count_value(frame, value, "kovamxf_check_smp_cont_count");
      if (result) return result;
    }
    if (checks && is(head, KOVAMXF_UL_PACKAGE_METADATA_SET)) {
      const uint8_t* value = nullptr;
      result = read_value(file, position, head, 67, &value);
      if (!result) result = check_umid_value(file, frame, value, head.length, "kovamxf_check_pms_umid");
      if (result) return result;
    }
    position += head.size;
    result = read_head(file, position, &head);
    if (result) return result;
  }
  // Offsets inside a package are kept in 32 bits, so a larger distance is refused before the cast.
  if (position - offset > UINT32_MAX) return KOVAMXF_ERR_INVALID;
  walk->system_size = uint32_t(position - offset);
  if (!is(head, file->picture_key)) {
    kovamxf_log(2, "%s: no video item found in frame %" PRIu64, "kovamxf_recovery_scan_current_frame", frame);
    return KOVAMXF_ERR_NO_MATCH;
  }
  walk->picture_ber = head.ber;
  walk->picture_length = head.length;
  position += head.size;
  if ((result = skip_fill(file, &position))) return result;
  if (position - offset > UINT32_MAX) return KOVAMXF_ERR_INVALID;
  // The slice offset is the distance from the package start to the first item behind the picture
  // and its fill. It varies from frame to frame when picture sizes do.
  walk->slice_offset = uint32_t(position - offset);
  for (uint32_t c = 0; c < file->channels; ++c) {
    uint64_t start = position;
    if ((result = read_head(file, position, &head))) return result;
    if (!is(head, file->sound_key)) {
      kovamxf_log(2, "%s: error checking for audio channel %u (%ld/%s)", "kovamxf_check_single_audio_frame_data", c,
                  long(KOVAMXF_ERR_NO_MATCH), kovamxf_error_text(KOVAMXF_ERR_NO_MATCH));
      return KOVAMXF_ERR_NO_MATCH;
    }
    // One element holds one channel, so its bytes give the sample count directly: 4806 bytes at 24
    // bits are 1602 samples. Zero bits per sample gives 0 instead of a division by zero.
    uint32_t samples = file->bits_per_sample ? uint32_t(head.length * 8 / file->bits_per_sample) : 0;
    if (c == 0) {
      walk->samples = samples;
      walk->sound_kl_size = 16u + head.ber;
    } else if (samples != walk->samples) {
      kovamxf_log(0, "%s: sample count error in audio channel %u (%u/%u)", "kovamxf_check_single_audio_frame_data", c,
                  samples, walk->samples);
      return KOVAMXF_ERR_INVALID;
    }
    position += head.size;
    // Behind the last channel an unreadable header is accepted, because the package may be the
    // last thing in the file. Between channels it is an error.
    if ((result = skip_fill(file, &position)) && c + 1 < file->channels) return result;
    // The stride runs from one element's key to the next one's, fill included. A single channel
    // has no next element, so no stride is stored for it.
    if (c == 0 && file->channels > 1) walk->channel_stride = uint32_t(position - start);
  }
  if (file->data_key) {
    uint64_t start = position;
    if ((result = read_head(file, position, &head))) return result;
    if (!is(head, file->data_key)) {
      kovamxf_log(2, "%s: error checking for data item (%ld/%s)", "kovamxf_recovery_scan_current_frame",
                  long(KOVAMXF_ERR_NO_MATCH), kovamxf_error_text(KOVAMXF_ERR_NO_MATCH));
      return KOVAMXF_ERR_NO_MATCH;
    }
    position += head.size;
    // The result is dropped on purpose: nothing has to follow the data element. Whether the
    // package itself is complete is decided by file_holds below.
    skip_fill(file, &position);
    walk->data_size = uint32_t(position - start);
  }
  // The whole package must be in the file, its last item included.
  if (!file_holds(file, position)) return KOVAMXF_ERR_READ;
  // The end is set last, after the completeness test, and serves callers as the place to look for
  // the next package.
  walk->end = position;
  return 0;
}

// Turns sample counts per frame into a base count and a bit mask of the frames that carry one
// more. The counts 1602, 1601, 1602, 1601, 1602 give base 1601, length 5 and mask 0x15, with bits
// 0, 2 and 4 set. Equal counts give length 0 and an empty mask.
int32_t audio_sequence_from(kovamxf_file_t* file, const uint32_t* samples, uint32_t count) {
  uint32_t low = UINT32_MAX, high = 0;
  for (uint32_t i = 0; i < count; ++i) {
    low = std::min(low, samples[i]);
    high = std::max(high, samples[i]);
  }
  if (count == 0) return KOVAMXF_ERR_NOT_AVAILABLE;
  // One mask bit per frame can express a difference of one sample and no more.
  if (high - low > 1) {
    kovamxf_log(0, "%s: found invalid sample sequence, dist %d", "kovamxf_init_cp_internals", int(high - low));
    return KOVAMXF_ERR_INVALID;
  }
  kovamxf_audio_sequence_t& sequence = file->audio_sequence;
  sequence = kovamxf_audio_sequence_t{};
  sequence.base = low;
  sequence.length = low == high ? 0 : 5;
  for (uint32_t k = 0; k < count && k < 5 && sequence.length; ++k)
    if (samples[k] == high) sequence.mask |= 1u << k;
  kovamxf_log(6, "%s: audio sample sequence %d/%d/0x%x", "kovamxf_init_cp_internals", int(sequence.base),
              int(sequence.length), sequence.mask);
  return 0;
}

// Lets entry points learn the geometry on first use. The state bit is set as the last step of
// kovamxf_init_cp_internals, so a failed attempt is made again on the next call.
int32_t ensure_geometry(kovamxf_file_t* file) {
  if (file->cp_state & KOVAMXF_CP_GEOMETRY) return 0;
  return kovamxf_init_cp_internals(file);
}

// Finds a frame without an index by walking packages in file order and remembering each one. With
// five frames cached, a request for frame 7 walks frames 5, 6 and 7. After an error the frames
// found so far stay, and a later call goes on from there.
int32_t recovered_frame(kovamxf_file_t* file, uint64_t frame, kovamxf_recovered_frame_t* found) {
  // Without a recovery limit, just the frames already in the list can be asked for.
  uint64_t limit = file->recovery_limit ? file->recovery_limit : file->recovered.size();
  if (frame >= limit) return KOVAMXF_ERR_RANGE;
  while (file->recovered.size() <= frame) {
    uint64_t position = file->recovered.empty() ? file->essence_start : file->recovered.back().end;
    uint64_t next = 0;
    int32_t result = next_content_package(file, position, &next);
    if (result) return result;
    cp_walk_t walk{};
    // The list size is the number of the frame being walked, so the continuity count in the
    // package is checked against the position in the list.
    result = walk_content_package(file, file->recovered.size(), next, true, &walk);
    if (result) return result;
    file->recovered.push_back({next, walk.end, walk.slice_offset});
  }
  *found = file->recovered[frame];
  return 0;
}

}  // namespace kovamxf_detail

namespace {

// Learns what the frame walk tells: picture, sound and data layout, and the
// audio sample sequence from the first frames.
int32_t learn_from_frames(kovamxf_file_t* file, bool locate_by_walk) {
  std::vector<uint32_t> samples;
  // Five frames match the length of the audio sequence. A duration of 0 or UINT64_MAX sets no
  // lower limit.
  uint64_t frames = file->duration && file->duration != UINT64_MAX ? std::min<uint64_t>(file->duration, 5) : 5;
  uint64_t position = file->essence_start;
  for (uint64_t i = 0; i < frames; ++i) {
    uint64_t offset = 0;
    int32_t result = 0;
    if (locate_by_walk) {
      result = next_content_package(file, position, &offset);
    } else {
      // The unchecked lookup is used because the geometry is still being learnt at this point.
      result = kovamxf_get_cp_offset_nocheck(file, i, &offset);
    }
    cp_walk_t walk{};
    if (!result) result = walk_content_package(file, i, offset, false, &walk);
    if (result) {
      // The first frame is needed for the layout, so its failure is final. A later failure just
      // ends the sampling, and the sequence is made from the frames read so far.
      if (i == 0) return result;
      break;
    }
    if (i == 0) {
      // With no offsets from an index, the first package found defines where the essence starts
      // and how far its picture lies behind the package start.
      if (locate_by_walk) {
        file->essence_start = offset;
        file->picture_delta = walk.system_size;
      }
      file->picture_ber_size = walk.picture_ber;
      // This is the distance from the picture item's key to the picture bytes: a 4 byte length
      // field and a start offset of 0 give 20.
      file->picture_kl_size = 16u + walk.picture_ber + file->image_start_offset;
      file->data_item_size = walk.data_size;
      file->data_elements = file->data_key ? 1 : 0;
      if (file->channels) {
        file->sound_kl_size = walk.sound_kl_size;
        file->sound_stride = walk.channel_stride;
      }
    }
    samples.push_back(walk.samples);
    position = walk.end;
  }
  if (file->channels) return audio_sequence_from(file, samples.data(), uint32_t(samples.size()));
  return 0;
}

}  // namespace

// Learns the geometry once the header and index have been read, which the state tests below
// require. It locates the essence start, then the CRC list and picture offset, then the partition
// stride, and lastly samples the first frames. The walk-only path skips the middle steps.
int32_t kovamxf_init_cp_internals(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  if (!file->header.data || !(file->cp_state & KOVAMXF_CP_INDEX_READY) ||
      (!file->edit_unit_byte_count && !(file->state & KOVAMXF_STATE_INDEX_ARRAY))) {
    kovamxf_log(0, "%s: not initialized", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  // The first body partition follows the run-in, the header partition pack, its metadata and its
  // index bytes. With dummy partitions the list gives the position instead.
  uint64_t first = file->run_in + file->header_pack_skip + file->header_partition_hbc + file->header_partition_ibc;
  if (file->state & KOVAMXF_STATE_DUMMY_PARTITIONS) first = file->partitions[0];
  uint64_t after = 0;
  int32_t result = body_partition(file, first, &file->first_body_kag, &file->first_body_ibc, &after,
                                  "%s: no partition pack key found (1)");
  if (result) return result;
  // Index segments stored in this partition come before its essence and are stepped over by their
  // byte count.
  file->essence_start = after + file->first_body_ibc;
  // In these two states packages are located by walking instead of through index offsets, so the
  // delta entries are not consulted.
  bool walk_only = (file->state & KOVAMXF_STATE_DUMMY_PARTITIONS) || (file->state & KOVAMXF_STATE_RECOVERY);
  if (walk_only) {
    result = learn_from_frames(file, true);
    if (result) return result;
    file->cp_state |= KOVAMXF_CP_GEOMETRY;
    return 0;
  }

  // The system item and a CRC set in it.
  ItemHead head{};
  uint64_t position = file->essence_start;
  result = read_head(file, position, &head);
  if (result) return result;
  // Remembered from the first item, because the loop below moves past it, and the place of the
  // picture in the delta array depends on it.
  bool system = is(head, KOVAMXF_UL_SYSTEM_ITEM);
  while (is(head, KOVAMXF_UL_SYSTEM_ITEM) || is(head, KOVAMXF_UL_FILL)) {
    if (is(head, KOVAMXF_UL_CRC_SET)) {
      const uint8_t* data = nullptr;
      uint64_t available = 0;
      uint64_t want = head.size;
      // The whole set is read at once, so its size, which comes from the file, is bounded before
      // the read.
      if (want > KOVAMXF_SCRATCH_BUFFER_SIZE / 2) return KOVAMXF_ERR_INVALID;
      if ((result = read_scratch(file, position, want, &data, &available, __func__))) return result;
      if (available < want) return KOVAMXF_ERR_INVALID;
      kovamxf_region_t set{const_cast<uint8_t*>(data) + 16 + head.ber, head.length};
      uint8_t* item = nullptr;
      const uint8_t tag[2] = {0xff, 0xff};
      // Tag, length and the two 32-bit fields of the batch take 12 bytes, which must lie inside
      // the set before the count is read.
      if (kovamxf_find_local_tag(file, &item, set, tag, 2) == 0 && uint64_t(item - set.data) + 4 + 8 <= set.length) {
        file->crc_count = be32(item + 4);
        // The offset is relative to the package start and is applied to later packages as well. A
        // set 100 bytes into the package with its item 20 bytes into the set gives 100 + 20 + 12 =
        // 132.
        file->crc_offset = uint32_t(position - file->essence_start + uint64_t(item - data) + 12);
      }
    }
    position += head.size;
    if ((result = read_head(file, position, &head))) return result;
  }
  // A system item takes the first delta entry, which moves the picture to the second.
  uint32_t picture_entry = system ? 1 : 0;
  // A package of one picture element may come without delta entries: it
  // starts with its picture.
  if (file->delta_count == 0 && !system && !file->channels && !file->data_key) {
    file->picture_entry = 0;
    file->picture_delta = 0;
  } else if (file->delta_count <= picture_entry) {
    kovamxf_log(0, "%s: error in delta entry array", __func__);
    return KOVAMXF_ERR_INVALID;
  } else if (file->deltas[picture_entry].slice != 0) {
    kovamxf_log(0, "%s: error in video delta entry", __func__);
    return KOVAMXF_ERR_INVALID;
  } else {
    file->picture_entry = picture_entry;
    file->picture_delta = file->deltas[picture_entry].element_delta;
    if (file->audio_type && file->delta_count > picture_entry + 1)
      file->first_sound_delta = file->deltas[picture_entry + 1].element_delta;
  }

  // Where partitions repeat inside the essence, the stride is what one of them inserts between
  // packages: pack, fill and index bytes. It is measured on the second listed partition; 512 bytes
  // of pack and fill with 1024 index bytes give 1536.
  if ((file->index_placement == kovamxf_index_placement::per_body ||
       file->index_placement == kovamxf_index_placement::footer) &&
      file->partitions.size() > 1) {
    uint32_t kag = 0;
    uint64_t ibc = 0;
    result = body_partition(file, file->partitions[1], &kag, &ibc, &after, "%s: no partition pack key found (2)");
    if (result) return result;
    file->partition_stride = after - file->partitions[1] + ibc;
  }
  file->essence_end = file->footer_offset;
  result = learn_from_frames(file, false);
  if (result) return result;
  // Set last, so that an error above leaves the geometry marked as not known.
  file->cp_state |= KOVAMXF_CP_GEOMETRY;
  return 0;
}

// Gives the distance from a package start to its picture bytes. A picture item at 512 with a 20
// byte key and length part gives 532.
int32_t kovamxf_get_video_relative_offset(kovamxf_file_t* file, uint64_t* offset) {
  if (!file || !offset) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = ensure_geometry(file)) return r;
  *offset = uint64_t(file->picture_delta) + file->picture_kl_size;
  return 0;
}

// Gives the file position and size of the bare picture bytes. Uncompressed pictures without the
// verify flag are computed from the descriptor and cost no read of the picture header; otherwise
// the item's own length is used.
int32_t kovamxf_get_video_frame_span(kovamxf_file_t* file, uint64_t frame, uint64_t* offset, uint64_t* size) {
  if (!file || !offset || !size) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t cp = 0;
  int32_t result = kovamxf_get_cp_offset(file, frame, &cp);
  if (result) return result;
  uint64_t item = cp + file->picture_delta;
  bool verify = file->open_flags & KOVAMXF_OPEN_VERIFY;
  // Compressed pictures have no size of their own in the descriptor: their
  // item's length is the only size there is.
  if (verify || file->video_type != KOVAMXF_VIDEO_KOVARAW) {
    if (verify) {
      const uint8_t* data = nullptr;
      uint64_t available = 0;
      // Just the part in front of the picture is read, which is where both checks look for their
      // packs.
      if ((result = read_scratch(file, cp, file->picture_delta, &data, &available, __func__))) return result;
      kovamxf_region_t view{const_cast<uint8_t*>(data), available};
      if ((result = kovamxf_check_smp_cont_count(file, frame, view))) return result;
      if ((result = kovamxf_check_pms_umid(file, frame, view))) return result;
    }
    ItemHead head{};
    if ((result = read_head(file, item, &head))) return result;
    if (!is(head, file->picture_key)) {
      kovamxf_log(0, "%s: no picture item in frame %" PRIu64, __func__, frame);
      return KOVAMXF_ERR_NO_MATCH;
    }
    uint64_t trim = uint64_t(file->image_start_offset) + file->image_end_offset;
    // Start and end offsets are cut from the value, so a length of 1000 with offsets 100 and 50
    // leaves 850. A shorter item is refused, as the subtraction would wrap.
    if (head.length < trim) return KOVAMXF_ERR_INVALID;
    *offset = item + 16 + head.ber + file->image_start_offset;
    *size = head.length - trim;
    // An uncompressed item with nothing left after the cut falls through to the size from the
    // descriptor, which rounds bits up to bytes: 5 by 3 samples of 12 bits are 180 bits, so 23
    // bytes. Other types return here even with size 0.
    if (*size || file->video_type != KOVAMXF_VIDEO_KOVARAW) return 0;
  }
  *offset = item + file->picture_kl_size;
  *size = (uint64_t(file->stored_width) * file->stored_height * file->component_depth + 7) / 8;
  return 0;
}

int32_t kovamxf_check_smp_cont_count(kovamxf_file_t* file, uint64_t frame, kovamxf_region_t view) {
  if (!file || !view.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_region_t value{};
  uint8_t ber = 0;
  // A pack too short to hold the counter is treated like a missing one, which gives
  // check_count_value the 7 bytes it relies on.
  if (kovamxf_find_section_with_len(file, &value, &ber, view, kovamxf_ul(KOVAMXF_UL_SYSTEM_METADATA_PACK)) != 0 ||
      value.length < 7) {
    kovamxf_log(2, "%s: system metadata pack not found", __func__);
    return KOVAMXF_ERR_NO_MATCH;
  }
  return check_count_value(frame, value.data, __func__);
}

int32_t kovamxf_check_pms_umid(kovamxf_file_t* file, uint64_t frame, kovamxf_region_t view) {
  if (!file || !view.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_region_t value{};
  uint8_t ber = 0;
  if (kovamxf_find_section_with_len(file, &value, &ber, view, kovamxf_ul(KOVAMXF_UL_PACKAGE_METADATA_SET)) != 0) {
    kovamxf_log(2, "%s: package metadata set not found", __func__);
    return KOVAMXF_ERR_NO_MATCH;
  }
  // The length goes along because check_umid_value does the size test itself; a short set gives
  // KOVAMXF_ERR_INVALID, a missing one KOVAMXF_ERR_NO_MATCH.
  return check_umid_value(file, frame, value.data, value.length, __func__);
}

int32_t kovamxf_check_frame_complete(kovamxf_file_t* file, uint64_t frame) {
  if (!file) return KOVAMXF_ERR_PARAM;
  uint64_t offset = 0;
  int32_t result = kovamxf_get_cp_offset(file, frame, &offset);
  if (result) return result;
  // The scan position stays at the package start when the walk fails and moves to its end on
  // success, so a caller can tell where to look again.
  file->scan_position = offset;
  cp_walk_t walk{};
  result = walk_content_package(file, frame, offset, true, &walk);
  if (result) return result;
  file->scan_position = walk.end;
  return 0;
}

// Splits a package already held in a media buffer into picture, sound and data views. Offsets are
// relative to the package, and the index entry supplies its length. Descriptor fields are filled
// on the way, so after an error some may be set.
int32_t kovamxf_get_cp_data(kovamxf_file_t* file, uint64_t frame, kovamxf_cp_descriptor_t* descriptor) {
  if (!file || !descriptor) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_index_data_t index{};
  int32_t result = kovamxf_get_index_data(file, frame, &index);
  if (result) return result;
  const kovamxf_media_buffer_t& cp = descriptor->cp;
  // The package spans its index length; every header read stays inside it.
  auto head_at = [&](uint64_t at, ItemHead* head) -> int32_t {
    if (at + 17 > index.length) return KOVAMXF_ERR_NO_KEY;
    uint8_t bytes[24] = {};
    // Near the package end fewer than 24 bytes are left, so the copy is cut to what the index
    // length allows.
    uint64_t take = std::min<uint64_t>(24, index.length - at);
    if (kovamxf_cpyin(file, bytes, &cp, at, take) < 0) return KOVAMXF_ERR_READ;
    uint64_t size = 0;
    int32_t r = klv_size(bytes, take, &size, &head->length, &head->ber);
    if (r && r != KOVAMXF_ERR_NO_SPACE) return r;
    std::memcpy(head->key, bytes, 16);
    head->size = size;
    // An item reaching past the package is refused, which keeps the offsets derived from its size
    // inside the package.
    if (at + size > index.length) return KOVAMXF_ERR_INVALID;
    return 0;
  };
  uint64_t at = file->picture_delta;
  ItemHead head{};
  result = head_at(at, &head);
  if (result || !is(head, file->picture_key)) {
    kovamxf_log(0, "%s: structure error: video wrapping key not found (%ld)\n", __func__, long(result));
    // A readable header with the wrong key leaves the result at 0, so the mismatch needs its own
    // error code.
    return result ? result : KOVAMXF_ERR_NO_MATCH;
  }
  descriptor->picture = kovamxf_media_buffer_t{};
  // The view starts at the item's key, not at the picture bytes, while picture_length counts the
  // bytes left after both offsets are cut.
  kovamxf_media_buffer_offset(&descriptor->picture, &cp, at);
  uint64_t trim = uint64_t(file->image_start_offset) + file->image_end_offset;
  descriptor->picture_length = head.length >= trim ? uint32_t(head.length - trim) : 0;
  at += head.size;
  // The fill is optional and a failed read is ignored here; if sound or data must follow, the next
  // head_at call reports the problem.
  if (head_at(at, &head) == 0 && is(head, KOVAMXF_UL_FILL)) at += head.size;
  descriptor->after_picture = uint32_t(at);
  if (file->channels) {
    result = head_at(at, &head);
    if (result || !is(head, file->sound_key)) {
      kovamxf_log(0, "%s: audio wrapping key not found (%ld/%s)\n", __func__, long(result), kovamxf_error_text(result));
      return result ? result : KOVAMXF_ERR_NO_MATCH;
    }
    descriptor->sound = kovamxf_media_buffer_t{};
    kovamxf_media_buffer_offset(&descriptor->sound, &cp, at);
    descriptor->samples_per_channel = file->bits_per_sample ? uint32_t(head.length * 8 / file->bits_per_sample) : 0;
    descriptor->channel_stride = file->sound_stride;
    uint64_t stride = file->sound_stride;
    // No stride was learnt for a single channel, so it is worked out from this element and its
    // fill. The descriptor still gets the stored value.
    if (!stride) {
      stride = head.size;
      ItemHead fill{};
      if (head_at(at + head.size, &fill) == 0 && is(fill, KOVAMXF_UL_FILL)) stride += fill.size;
    }
    // The sound elements are passed in one step, without reading the later headers: four channels
    // with a stride of 5120 advance 20480 bytes.
    at += stride * file->channels;
  }
  if (file->data_key) {
    result = head_at(at, &head);
    if (result || !is(head, file->data_key)) {
      kovamxf_log(0, "%s: data wrapping key not found (%ld/%s)\n", __func__, long(result), kovamxf_error_text(result));
      return result ? result : KOVAMXF_ERR_NO_MATCH;
    }
    descriptor->data = kovamxf_media_buffer_t{};
    kovamxf_media_buffer_offset(&descriptor->data, &cp, at);
    // Key and length are counted, a following fill is not, unlike the data size that
    // walk_content_package records.
    descriptor->data_size = uint32_t(head.size);
  }
  descriptor->temporal_offset = index.temporal_offset;
  descriptor->key_frame_offset = index.key_frame_offset;
  descriptor->flags = index.flags;
  return 0;
}

namespace {

// Copies CRCs from a package in memory, using the offset and count learnt from the first package.
// The output must have room for count values.
int32_t read_crcs(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint32_t first, uint32_t count, uint32_t* out,
                  const char* function) {
  if (!file || !cp || !out) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = ensure_geometry(file)) return r;
  // The list must reach the last CRC asked for: four channels starting at entry 1 need a count of
  // at least 5.
  if (file->crc_count < first + count || file->crc_offset > file->picture_delta) {
    kovamxf_log(0, "%s: no CRC in content package!", function);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bytes[4];
    uint64_t at = file->crc_offset + 4ull * (first + i);
    // The CRCs belong to the system part, so a value reaching into the picture item is refused.
    if (at + 4 > file->picture_delta) return KOVAMXF_ERR_NOT_AVAILABLE;
    if (kovamxf_cpyin(file, bytes, cp, at, 4) < 0) return KOVAMXF_ERR_READ;
    out[i] = be32(bytes);
  }
  return 0;
}

}  // namespace

// Entry 0 of the list is the picture's CRC; the sound channels follow from entry 1 on.
int32_t kovamxf_get_cp_picture_checksum(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint32_t* crc) {
  return read_crcs(file, cp, 0, 1, crc, __func__);
}

int32_t kovamxf_get_cp_audio_checksums(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint32_t* crcs) {
  // Tested here as well, because the channel count is taken from the file before read_crcs can
  // check it. The caller's array needs one entry per channel.
  if (!file) return KOVAMXF_ERR_PARAM;
  return read_crcs(file, cp, 1, file->channels, crcs, __func__);
}
