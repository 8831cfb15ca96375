// Index entries, body partitions and file output of a clip being written.
#include <cinttypes>
#include <cstring>

#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// Collects one index record per frame and writes the collected records as index table segments
// behind new body partition packs. kovamxf_add_index_entry stores a record and, when the buffer is
// full, starts a flush that builds pack and segment in the scratch buffer, resizes the clip and
// passes the bytes to the write callback. The steps share state in the file: pending_entries
// counts records not yet flushed, entries_written is the next segment's start position, and
// write_position is where the next bytes go. Two further functions only compute sizes: that of the
// index copy kept for the footer, and how many frames fit a given space.
constexpr uint32_t kIndexEntrySize = 15;

// Delta entries of the index segments: system item, picture, sound
// channels; a fixed-size package has one slice, a variable one a second
// slice behind the picture.
int32_t delta_entries(const kovamxf_file_t* file, uint8_t* out, uint32_t* count) {
  const kovamxf_cp_config_t& c = file->cp_config;
  const kovamxf_cp_layout_t& s = c.sizes;
  uint8_t* p = out;
  // An entry takes 6 bytes: a position byte, the slice number and a 4-byte offset within that
  // slice.
  p = put_be(put_be(put_be(p, 0, 1), 0, 1), 0, 4);
  uint8_t slice = 0;
  uint64_t delta = s.cp_len;
  if (c.picture_elements) {
    p = put_be(put_be(put_be(p, c.video_container == KOVAMXF_VIDEO_MPEG ? 0xFF : 0, 1), slice, 1), s.cp_hdr, 4);
    // With no fixed package length the picture size varies, so what follows it is measured from
    // the start of slice 1.
    if (s.cp_len == 0) {
      ++slice;
      delta = 0;
    } else {
      if (c.picture_elements > 1) {
        kovamxf_log(0, "%s: multiple video streams handling not yet complete", "kovamxf_write_its");
        return KOVAMXF_ERR_NOT_IMPLEMENTED;
      }
      delta = s.audio_offset;
    }
  }
  uint32_t channels = sound_tracks(file);
  for (uint32_t i = 0; i < channels; ++i, delta += s.audio_channel)
    p = put_be(put_be(put_be(p, 0, 1), slice, 1), uint32_t(delta), 4);
  // The loop has already added the channels, so this lands on the starting offset plus audio_data.
  // The unsigned subtraction may wrap, but the sum still comes out right.
  if (channels) delta += s.audio_data - uint64_t(channels) * s.audio_channel;
  // A fixed-size package ends with its data element.
  if (s.cp_len && c.picture_elements) delta = s.cp_len - s.cp_data;
  for (uint32_t i = 0; i < file->data_elements; ++i)
    p = put_be(put_be(put_be(p, 0, 1), slice, 1), uint32_t(delta), 4);
  *count = uint32_t(p - out) / 6;
  return 0;
}

}  // namespace

int32_t kovamxf_write_its(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void*) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  uint8_t* start = cursor->data;
  uint64_t duration = file->pending_entries;
  // Fixed-size packages may have no pending records; at finalization a single segment then spans
  // the whole frame count.
  if (duration == 0 && (file->write_state & KOVAMXF_WRITE_FINALIZING) && file->cp_config.sizes.cp_len)
    duration = file->frame_counter;
  uint8_t deltas[8 + 6 * (4 + 64)];
  uint32_t count = 0;
  // These limits keep the deltas array large enough: system, picture, 64 sound channels and one
  // data element make 67 entries, and it holds 68.
  if (sound_tracks(file) > 64 || file->data_elements > 1) return KOVAMXF_ERR_RANGE;
  if (int32_t r = delta_entries(file, deltas + 8, &count)) return r;
  // The first 8 bytes, left free by delta_entries, take the array header: entry count, then entry
  // size.
  put_be(put_be(deltas, count, 4), 6, 4);
  const kovamxf_cp_layout_t& s = file->cp_config.sizes;
  uint32_t rate[2] = {file->edit_rate[0], file->edit_rate[1]};
  uint64_t start_position = file->entries_written;
  uint32_t bytes = s.cp_len, body_sid = 1, index_sid = 2;
  // Must agree with delta_entries, which opens slice 1 only when cp_len is 0.
  uint8_t slices = s.cp_len ? 0 : 1;
  int32_t r = 0;
  if ((r = put_item(file, cursor, KOVAMXF_UL_INDEX_EDIT_RATE, rate)) < 0 ||
      (r = put_item(file, cursor, KOVAMXF_UL_INDEX_START_POSITION, &start_position)) < 0 ||
      (r = put_item(file, cursor, KOVAMXF_UL_INDEX_DURATION, &duration)) < 0 ||
      (r = put_item(file, cursor, KOVAMXF_UL_EDIT_UNIT_BYTE_COUNT, &bytes)) < 0 ||
      (r = put_item(file, cursor, KOVAMXF_UL_BODY_SID, &body_sid)) < 0 ||
      (r = put_item(file, cursor, KOVAMXF_UL_INDEX_SID, &index_sid)) < 0 ||
      (r = put_item(file, cursor, KOVAMXF_UL_SLICE_COUNT, &slices)) < 0 ||
      (r = put_bytes(file, cursor, KOVAMXF_UL_DELTA_ENTRY_ARRAY, deltas, 8 + 6 * count)) < 0)
    return r;
  if ((file->write_state & KOVAMXF_WRITE_INDEX_KEPT) && file->pending_entries) {
    // The payload is an 8-byte array header plus 15 bytes per record, so 250 records give 3758
    // bytes.
    uint32_t length = 8 + kIndexEntrySize * file->pending_entries;
    uint64_t available = cursor->remaining > UINT32_MAX ? UINT32_MAX : cursor->remaining;
    int32_t total = kovamxf_add_local_tag_header(file, cursor->data, kovamxf_ul(KOVAMXF_UL_INDEX_ENTRY_ARRAY), 0,
                                                 length, uint32_t(available), 1);
    if (total < 0) return total;
    // The payload starts behind the 4-byte local tag header, a 2-byte tag and a 2-byte length.
    uint8_t* p = put_be(put_be(cursor->data + 4, file->pending_entries, 4), kIndexEntrySize, 4);
    for (uint32_t i = 0; i < file->pending_entries; ++i) {
      const uint8_t* e = file->entries.data() + size_t(i) * kIndexEntrySize;
      uint64_t stream;
      uint32_t slice;
      // Records hold these two values unaligned and in host byte order, hence the memcpy before
      // they are stored big-endian.
      std::memcpy(&stream, e + 3, 8);
      std::memcpy(&slice, e + 11, 4);
      p[0] = e[0];
      p[1] = e[1];
      p[2] = e[2];
      p = put_be(put_be(p + 3, stream, 8), slice, 4);
    }
    kovamxf_shrink_wbuffer_start_int(cursor, uint64_t(total), __func__, 1);
  }
  // Advanced only once the items are written, so that the next segment starts where this one ends.
  file->entries_written += duration;
  return int32_t(cursor->data - start);
}

namespace kovamxf_detail {

uint64_t writer_index_duration(const kovamxf_file_t* file) {
  // Rounds fractional rates to the nominal one: 30000/1001 gives 29970, then 29971 * 1001 /
  // 1000000 = 30. The denominator must not be zero.
  uint32_t rate = uint32_t((uint64_t(file->edit_rate[0]) * 1000 / file->edit_rate[1] + 1) * 1001 / 1000000);
  uint32_t multiplier = 1;
  // High rates are halved and the frame count scaled up instead: 50 becomes 25 with multiplier 2,
  // giving 2 * 120 * 2 = 480 frames.
  while (rate > 30 && multiplier < 8) {
    rate /= 2;
    multiplier *= 2;
  }
  // About ten seconds of frames per body partition, five with a partition
  // duration given.
  return uint64_t(multiplier) * (rate < 26 ? 120 : 150) * (file->partition_duration ? 1 : 2);
}

int32_t write_index_segment(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  uint8_t* start = cursor->data;
  int32_t written = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT)->key, kFreshUid, nullptr);
  if (written < 0) return written;
  // write_set moves the cursor on, so the footer copy is taken from the saved start. Segments are
  // appended without padding, which expanded_index_size relies on.
  if (file->write_state & KOVAMXF_WRITE_FOOTER_INDEX)
    file->expanded_index.insert(file->expanded_index.end(), start, start + written);
  return written;
}

int32_t write_chunk(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer, uint64_t offset, uint64_t position,
                    uint64_t count, kovamxf_media_buffer_t* token) {
  if (!file->callbacks.write) {
    kovamxf_log(0, "%s: no write callback set", "kovamxf_write_chunk");
    return KOVAMXF_ERR_NOT_INIT;
  }
  kovamxf_position_t where{int64_t(position), 0};
  int64_t written = file->callbacks.write(buffer, offset, &where, count, file->callbacks.user, token);
  // A short write counts as a failure just like a negative result; there is no retry for the
  // remainder.
  if (written != int64_t(count)) {
    kovamxf_log(0, "%s: write failed, %ld != %ld", "kovamxf_write_chunk", long(written), long(count));
    return KOVAMXF_ERR_WRITE;
  }
  return 0;
}

int32_t resize_clip(kovamxf_file_t* file, uint64_t size) {
  if (!file->callbacks.resize) {
    file->allocated_size = int64_t(size);
    return 0;
  }
  int64_t granted = file->callbacks.resize(size, file->callbacks.user);
  // A grant other than the requested size is accepted if it does not fall below the current
  // allocation. With 100 allocated and 200 requested, 150 passes and 90 is refused, so callers
  // must check allocated_size themselves.
  if (granted < 0 || (uint64_t(granted) != size && granted < file->allocated_size)) {
    kovamxf_log(0, "%s: resize to %" PRIu64 " refused (%" PRId64 ")", "kovamxf_resize_clip", size, granted);
    return KOVAMXF_ERR_ALLOC;
  }
  file->allocated_size = granted;
  return 0;
}

int32_t start_bp_flush_its(kovamxf_file_t* file) {
  if (file->write_state & KOVAMXF_WRITE_SCRATCH_BUSY) {
    kovamxf_log(2, "%s: scratch buffer busy", "kovamxf_start_bp_flush_its");
    return KOVAMXF_ERR_BUSY;
  }
  uint32_t region = rounded32(kovamxf_index_segment_size(file, file->pending_entries) + file->body_pack_size,
                              file->cp_config.frame_alignment, 20);
  if (region > file->scratch_size) {
    kovamxf_log(0, "%s: index table size %u too large for buffer", "kovamxf_start_bp_flush_its", region);
    return KOVAMXF_ERR_INVALID;
  }
  kovamxf_wbuffer_t cursor{file->scratch.data, region};
  // The last argument is the space behind the pack, covering the index segment and its trailing
  // filler. It is fixed before the segment is written.
  int32_t pack = kovamxf_write_partition_header(file, &cursor, 3, file->write_position, 0,
                                                region - file->body_pack_size);
  if (pack < 0) return pack;
  if (int32_t r = put_filler(&cursor, file->body_pack_size - uint32_t(pack), "kovamxf_start_bp_flush_its")) return r;
  int32_t segment = write_index_segment(file, &cursor);
  if (segment < 0) return segment;
  // A filler needs a 16-byte key and a length field, so a gap of 1 to 19 bytes could not be
  // filled.
  if (cursor.remaining && cursor.remaining < 20) return KOVAMXF_ERR_INTERNAL;
  if (int32_t r = put_filler(&cursor, cursor.remaining, "kovamxf_start_bp_flush_its")) return r;
  // Reserves room for the frames of the coming partition plus five, at the estimated frame size.
  uint64_t grow = uint64_t(file->entry_capacity ? file->entry_capacity : writer_index_duration(file)) + 5;
  uint64_t wanted = rounded64(file->write_position + region + grow * file->frame_size_estimate,
                              file->cp_config.frame_alignment, 0);
  if (int32_t r = resize_clip(file, wanted)) return r;
  if (uint64_t(file->allocated_size) < file->write_position + region) {
    kovamxf_log(0, "%s: next body header does not fit in file", "kovamxf_start_bp_flush_its");
    return KOVAMXF_ERR_NO_SPACE;
  }
  // Set before the callback receives the scratch buffer and left set on success, so another flush
  // reports busy until the flag is cleared. Only a failed write clears it here.
  file->write_state |= KOVAMXF_WRITE_SCRATCH_BUSY;
  if (int32_t r = write_chunk(file, &file->scratch, 0, file->write_position, region, &file->scratch)) {
    file->write_state &= ~KOVAMXF_WRITE_SCRATCH_BUSY;
    return r;
  }
  file->write_position += region;
  file->pending_entries = 0;
  return 0;
}

int64_t expanded_index_size(kovamxf_file_t* file) {
  if (!(file->write_state & KOVAMXF_WRITE_FOOTER_INDEX) || file->expanded_index.empty()) return 0;
  const uint8_t* data = file->expanded_index.data();
  uint64_t used = file->expanded_index.size();
  uint64_t first = 0, length = 0;
  uint8_t ber = 0;
  if (klv_size(data, used, &first, &length, &ber)) return KOVAMXF_ERR_INVALID;
  // In the footer, segments start on padded boundaries. The calculation requires that segments
  // before the last are as long as the first.
  uint64_t stride = rounded64(first, file->kag, 16 + ber);
  uint64_t whole = used / first;
  // The last segment gets no padding. With 1000-byte segments and a stride of 1024, 3000 bytes
  // used give 2 * 1024 + 1000 = 3048; 2400 bytes used leave a last segment of 400 and give 2448.
  if (whole * first >= used) return int64_t((whole - 1) * stride + first);
  uint64_t last = 0;
  if (klv_size(data + whole * first, used - whole * first, &last, &length, &ber)) return KOVAMXF_ERR_INVALID;
  return int64_t(whole * stride + last);
}

}  // namespace kovamxf_detail

int32_t kovamxf_add_index_entry(kovamxf_file_t* file, const kovamxf_cp_descriptor_t* frame) {
  if (!file || !frame) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // The flush has to come first, because it moves write_position and resets pending_entries, and
  // both are used below. A capacity of 0 disables flushing here.
  if (file->pending_entries >= file->entry_capacity && file->entry_capacity)
    if (int32_t r = start_bp_flush_its(file)) return r;
  if (file->frame_counter == 0) file->first_frame_position = file->write_position;
  if (file->entries.empty()) {
    kovamxf_log(0, "%s: no index buffer present", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  uint8_t* e = file->entries.data() + size_t(file->pending_entries) * kIndexEntrySize;
  e[0] = frame->temporal_offset;
  e[1] = frame->key_frame_offset;
  e[2] = frame->flags;
  // Offset within the essence alone, with partition overhead taken out. It is read from
  // write_position, so the entry must be added before the frame's bytes advance that position.
  uint64_t stream = file->write_position - file->partition_bytes_total - file->first_body_partition;
  uint32_t slice = frame->sound_offset;
  std::memcpy(e + 3, &stream, 8);
  std::memcpy(e + 11, &slice, 4);
  ++file->pending_entries;
  return 0;
}

int32_t kovamxf_calc_body_frames_from_size(const kovamxf_file_t* file, uint64_t size, uint32_t estimate,
                                           uint64_t per_partition, int footer_index, uint64_t* frames) {
  if (!file || !frames) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  *frames = 0;
  // Two sample sizes separate the cost per entry (e) from the fixed segment overhead (s0),
  // assuming the size grows linearly.
  uint64_t s1 = kovamxf_index_segment_size(file, 1), s2 = kovamxf_index_segment_size(file, 2);
  uint64_t e = s2 - s1, s0 = s1 - e;
  uint32_t kag = file->kag, frame_alignment = file->cp_config.frame_alignment;
  if (size < kag || size - frame_alignment < e + s0 + kag + estimate) return KOVAMXF_ERR_NO_SPACE;
  uint64_t n = per_partition;
  // Bytes of one full partition: a pack counted as one kag, its index segment, and n frames of
  // estimated size. A footer index adds the segment a second time.
  uint64_t p = rounded64(s0 + kag + n * e, frame_alignment, 20) + n * estimate;
  if (footer_index) p += rounded64(n * e + s0, kag, 20);
  // Sets aside the random index pack at 12 bytes per partition, with four spare: 10 partitions
  // reserve 14 * 12 = 168 bytes before rounding.
  uint64_t r = rounded64(((size - frame_alignment - kag) / p + 4) * 12, kag, 20);
  if (size - frame_alignment < r) return KOVAMXF_ERR_NO_SPACE;
  uint64_t s = size - frame_alignment - r;
  uint64_t whole = s / p;
  // The remainder becomes a partial partition. With s0 = 100, e = 15, an estimate of 985 and 50100
  // bytes left, it adds 50 frames; three whole partitions of 240 then make 770.
  uint64_t rest = s - whole * p;
  *frames = whole * n + (rest > s0 ? (rest - s0) / (e + estimate) : 0);
  return 0;
}
