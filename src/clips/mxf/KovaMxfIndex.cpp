// Index table segments and frame location: where the content package of a
// frame starts and how long it is.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <new>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

// For such a clip the duration is no limit, so kovamxf_prepare_index_entry lets frames beyond it
// through.
bool open_ended(const kovamxf_file_t* file) { return file->state & KOVAMXF_STATE_RECOVERY; }

// The bytes of a partition that may hold its index: they end where its
// essence or the next partition begins, so that a later partition's index is
// never taken for this one's.
uint64_t index_area(const kovamxf_file_t* file, const uint8_t* data, uint64_t available) {
  // Walks packet by packet from the start of the bytes. Seventeen bytes are the least a packet
  // head can take: a 16-byte key and one length byte.
  uint64_t at = 0;
  while (available - at >= 17) {
    const uint8_t* key = data + at;
    bool essence = kovamxf_check_key(key, kovamxf_ul(KOVAMXF_UL_SYSTEM_ITEM)) == 0 ||
                   (file->picture_key && kovamxf_check_key(key, file->picture_key) == 0) ||
                   (file->sound_key && kovamxf_check_key(key, file->sound_key) == 0) ||
                   (file->data_key && kovamxf_check_key(key, file->data_key) == 0);
    // A partition pack at offset 0 is the area's own, as when the search starts at a body
    // partition, and must not end the area.
    bool partition = at > 0 && kovamxf_check_key(key, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK)) == 0;
    if (essence || partition) return at;
    uint64_t size = 0;
    // A packet whose size cannot be taken from these bytes stops the walk, and the whole buffer
    // counts as index area.
    if (klv_size(key, available - at, &size, nullptr, nullptr) != 0) return available;
    at += size;
  }
  return available;
}

// Finds the first index table segment in the bytes read at a position.
int32_t search_segment(kovamxf_file_t* file, uint64_t position, kovamxf_region_t* value, uint64_t* value_position,
                       kovamxf_region_t* rest, const char* read_message) {
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  // Shortens the read by the distance of the position from its min_io boundary, so that the
  // aligned start plus the read fits the scratch buffer. With min_io 4096 and position 5000, 904
  // bytes are taken off. The mask requires min_io to be a power of two.
  uint64_t wanted = KOVAMXF_SCRATCH_BUFFER_SIZE - (position & (file->callbacks.min_io - 1));
  kovamxf_log(4, "%s: read %" PRIu64 " at %" PRIu64, "kovamxf_init_index_access", wanted, position);
  int32_t result = read_scratch(file, position, wanted, &data, &available, __func__);
  if (result) {
    kovamxf_log(0, read_message, "kovamxf_init_index_access", errno, strerror(errno));
    return KOVAMXF_ERR_READ;
  }
  // Only the search for the first segment is limited to the index area. The const_cast is needed
  // because a region holds a mutable pointer; value and rest point into the bytes just read, not
  // into a copy.
  kovamxf_region_t region{const_cast<uint8_t*>(data), index_area(file, data, available)};
  uint8_t ber = 0;
  result = kovamxf_find_section_with_len(file, value, &ber, region, kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT));
  if (result) return result;
  // Camera files use four-byte BER lengths; other writers use shorter ones,
  // and the segment's key and length take 16 + that many bytes.
  file->segment_head = 16u + ber;
  *value_position = position + uint64_t(value->data - data);
  rest->data = value->data + value->length;
  rest->length = available - uint64_t(rest->data - data);
  return 0;
}

// The fields of a partition pack that place its index segments and essence.
struct PartitionFields {
  uint64_t contents;  // the first byte after the pack and its fill
  uint64_t header_byte_count;
  uint64_t index_byte_count;
  uint32_t index_sid;
  uint64_t body_offset;
  uint32_t body_sid;
};

// Reads the head of a partition at a file position. Only the pack itself must lie within the 1024
// bytes read; of the fill behind it just the size is needed.
int32_t read_partition_fields(kovamxf_file_t* file, uint64_t position, PartitionFields* fields) {
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  if (read_scratch(file, position, 1024, &data, &available, __func__)) return KOVAMXF_ERR_READ;
  uint64_t size = 0, length = 0;
  uint8_t ber = 0;
  // The last field used, body_sid, ends at byte 64 of the value, hence the smallest length
  // accepted.
  if (available < 17 || kovamxf_check_key(data, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK)) != 0 ||
      klv_size(data, available, &size, &length, &ber) != 0 || length < 64) {
    kovamxf_log(0, "%s: no partition pack at %" PRIu64, __func__, position);
    return KOVAMXF_ERR_INVALID;
  }
  const uint8_t* value = data + 16 + ber;
  uint64_t end = size;
  uint64_t fill = 0;
  if (available - size >= 17 && kovamxf_check_key(data + size, kovamxf_ul(KOVAMXF_UL_FILL)) == 0) {
    int32_t r = klv_size(data + size, available - size, &fill, nullptr, nullptr);
    // KOVAMXF_ERR_NO_SPACE is accepted because the fill may run past the bytes read while its size
    // is still known. Other errors leave the fill out.
    if (r == 0 || r == KOVAMXF_ERR_NO_SPACE) end += fill;
  }
  *fields = {position + end, be64(value + 32), be64(value + 40), be32(value + 48), be64(value + 52), be32(value + 60)};
  // collect_spread_index adds these three numbers without a further check, so their sum must fit
  // 64 bits. The first test keeps the subtraction in the second from wrapping.
  if (fields->header_byte_count > UINT64_MAX - fields->contents ||
      fields->index_byte_count > UINT64_MAX - fields->contents - fields->header_byte_count) {
    kovamxf_log(0, "%s: partition at %" PRIu64 " overflows the file", __func__, position);
    return KOVAMXF_ERR_INVALID;
  }
  return 0;
}

// Keeps the index table segment of `size` bytes at a position when it
// belongs to the clip's index table and essence.
int32_t keep_spread_segment(kovamxf_file_t* file, uint64_t position, uint64_t size, uint64_t length) {
  if (size > KOVAMXF_SCRATCH_BUFFER_SIZE / 2) {
    kovamxf_log(0, "%s: index segment of %" PRIu64 " bytes at %" PRIu64, __func__, size, position);
    return KOVAMXF_ERR_INVALID;
  }
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  if (read_scratch(file, position, size, &data, &available, __func__)) return KOVAMXF_ERR_READ;
  if (available < size) return KOVAMXF_ERR_INVALID;
  kovamxf_region_t value{const_cast<uint8_t*>(data) + (size - length), length};
  kovamxf_region_t index_sid{}, body_sid{}, start{}, duration{};
  if (kovamxf_find_item(file, value, KOVAMXF_UL_INDEX_SID, &index_sid) || index_sid.length != 4 ||
      kovamxf_find_item(file, value, KOVAMXF_UL_BODY_SID, &body_sid) || body_sid.length != 4 ||
      kovamxf_find_item(file, value, KOVAMXF_UL_INDEX_START_POSITION, &start) || start.length != 8 ||
      kovamxf_find_item(file, value, KOVAMXF_UL_INDEX_DURATION, &duration) || duration.length != 8) {
    kovamxf_log(0, "%s: index segment at %" PRIu64 " lacks its position", __func__, position);
    return KOVAMXF_ERR_INVALID;
  }
  // A segment of another index table or another essence stream is passed over without an error.
  if (be32(index_sid.data) != file->index_sid || be32(body_sid.data) != file->body_sid) return 0;
  uint64_t units = be64(duration.data);
  // A duration of 0 stands for the whole clip, so the continuity check in collect_spread_index can
  // add up real lengths.
  file->spread_segments.push_back({position, be64(start.data), units ? units : file->duration});
  // its_length is also the slot size in the index buffer, so it must grow to the largest segment
  // kept.
  file->its_length = std::max(file->its_length, uint32_t(size));
  return 0;
}

// Keeps the clip's index table segments among the packets of an index area.
int32_t keep_area_segments(kovamxf_file_t* file, uint64_t position, uint64_t end) {
  while (position < end && end - position >= 17) {
    const uint8_t* data = nullptr;
    uint64_t available = 0;
    // 32 bytes cover the key and the length field. Most packets are longer than that, so
    // KOVAMXF_ERR_NO_SPACE from klv_size is an expected answer below; the size is what counts.
    if (read_scratch(file, position, 32, &data, &available, __func__)) return KOVAMXF_ERR_READ;
    uint64_t size = 0, length = 0;
    int32_t result = available < 17 ? KOVAMXF_ERR_INVALID : klv_size(data, available, &size, &length, nullptr);
    // A packet reaching beyond the index area means that the byte count or the packet is wrong,
    // and stepping on would land in foreign data.
    if ((result != 0 && result != KOVAMXF_ERR_NO_SPACE) || size > end - position) {
      kovamxf_log(0, "%s: broken packet in the index area at %" PRIu64, __func__, position);
      return KOVAMXF_ERR_INVALID;
    }
    if (kovamxf_check_key(data, kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT)) == 0) {
      result = keep_spread_segment(file, position, size, length);
      if (result) return result;
    }
    position += size;
  }
  return 0;
}

// Writers place the segments of one index table anywhere: one in each body
// partition (before or after the essence it indexes), the last one in the
// footer, a full copy in the footer. The partition packs say which partitions
// hold index bytes of which index table and where each partition's essence
// sits in the stream; the segments' start positions put them in order.
int32_t collect_spread_index(kovamxf_file_t* file) {
  // Both lists are built anew, so a repeated call does not add to older results.
  file->spread_segments.clear();
  file->body_spans.clear();
  std::vector<uint64_t> places = file->partitions;
  // The footer goes last, so its copies of segments come after those of the body partitions in the
  // list.
  places.push_back(file->footer_offset);
  for (uint64_t place : places) {
    PartitionFields fields{};
    int32_t result = read_partition_fields(file, place, &fields);
    if (result) return result;
    uint64_t index_start = fields.contents + fields.header_byte_count;
    if (fields.index_byte_count && fields.index_sid == file->index_sid) {
      result = keep_area_segments(file, index_start, index_start + fields.index_byte_count);
      if (result) return result;
    }
    // A body SID of 0 marks a partition without essence. The essence begins where the index bytes
    // end, and body_offset says which stream position that is.
    if (fields.body_sid && fields.body_sid == file->body_sid)
      file->body_spans.push_back({fields.body_offset, index_start + fields.index_byte_count});
  }
  auto& segments = file->spread_segments;
  // The sort is stable so that among segments with equal start the one found first stays in front
  // and survives the std::unique below.
  std::stable_sort(
      segments.begin(), segments.end(),
      [](const kovamxf_spread_segment_t& a, const kovamxf_spread_segment_t& b) { return a.start < b.start; });
  // A segment repeated (a footer copy) counts once.
  segments.erase(std::unique(segments.begin(), segments.end(),
                             [](const kovamxf_spread_segment_t& a, const kovamxf_spread_segment_t& b) {
                               return a.start == b.start;
                             }),
                 segments.end());
  // The segments must join without gap or overlap from edit unit 0. Starts 0, 250 and 500 with
  // durations 250, 250 and 100 pass and cover 600 units; a second start of 240 or 260 is refused.
  // kovamxf_get_index_entry relies on the first start being 0.
  uint64_t next = 0;
  for (const kovamxf_spread_segment_t& segment : segments) {
    if (segment.start != next) {
      kovamxf_log(0, "%s: index segment at %" PRIu64 " starts at edit unit %" PRIu64 ", expected %" PRIu64, __func__,
                  segment.offset, segment.start, next);
      return KOVAMXF_ERR_INVALID;
    }
    next += segment.duration;
  }
  // Without a body span a stream offset could not be turned into a file position, so an index
  // alone is not enough.
  if (next < file->duration || file->body_spans.empty()) {
    kovamxf_log(0, "%s: the index covers %" PRIu64 " of %" PRIu64 " edit units", __func__, next, file->duration);
    return KOVAMXF_ERR_INVALID;
  }
  // kovamxf_get_cp_offset_nocheck searches the spans by bisection and needs them in stream order.
  std::stable_sort(
      file->body_spans.begin(), file->body_spans.end(),
      [](const kovamxf_body_span_t& a, const kovamxf_body_span_t& b) { return a.stream_offset < b.stream_offset; });
  return 0;
}

// A finished clip claims no more edit units than it holds: its index has an
// entry for the last one, or its edit units of a constant size fit in the
// file. Else each claimed frame past the essence would be walked to fail.
int32_t check_duration(kovamxf_file_t* file) {
  if (file->duration == 0 || (file->state & KOVAMXF_STATE_RECOVERY)) return 0;
  if (file->state & KOVAMXF_STATE_INDEX_ARRAY) {
    const uint8_t* entry = nullptr;
    if (kovamxf_get_index_entry(file, file->duration - 1, &entry) == 0) return 0;
  } else {
    const uint64_t unit = file->edit_unit_byte_count;
    // The division comes first so that duration * unit cannot overflow. For 100 edit units of
    // 1,000,000 bytes the file must hold 100,000,000 bytes.
    if (unit == 0 || (file->duration <= UINT64_MAX / unit && file_holds(file, file->duration * unit))) return 0;
  }
  kovamxf_log(0, "%s: the clip claims %" PRIu64 " edit units, more than its index or essence holds", __func__,
              file->duration);
  return KOVAMXF_ERR_DURATION;
}

// Rounds up: 601 frames at 250 per segment need 2 full segments and one for the remaining 101.
// Testing the remainder avoids the overflow that adding to the duration first could cause.
uint64_t segments_needed(const kovamxf_file_t* file) {
  if (file->index_duration == 0) return 1;
  return file->duration / file->index_duration + (file->duration % file->index_duration ? 1 : 0);
}

}  // namespace

// Takes the values common to the index table from one segment into the file handle. `value` is the
// segment without key and length. Fields are stored as they are found, so after an error some of
// them are already set.
int32_t kovamxf_parse_index_segment(kovamxf_file_t* file, kovamxf_region_t value) {
  if (!file || !value.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_region_t item{};
  struct Word {
    kovamxf_ul_id id;
    uint32_t* target;
    const char* message;
  };
  const Word words[] = {
      {KOVAMXF_UL_EDIT_UNIT_BYTE_COUNT, &file->edit_unit_byte_count, "%s: error finding edit_unit_byte_count"},
      {KOVAMXF_UL_INDEX_SID, &file->index_sid, "%s: error finding body_sid"},
      {KOVAMXF_UL_BODY_SID, &file->body_sid, "%s: error finding body_sid"},
  };
  // The three items are mandatory and must be four bytes long, since be32 reads that many.
  for (const Word& word : words) {
    int32_t result = kovamxf_find_item(file, value, word.id, &item);
    if (result == 0 && item.length != 4) result = KOVAMXF_ERR_INVALID;
    if (result) {
      kovamxf_log(0, word.message, __func__);
      return result;
    }
    *word.target = be32(item.data);
  }
  // The array starts with a count and an element size of four bytes each, which is why less than 8
  // bytes is invalid.
  int32_t result = kovamxf_find_item(file, value, KOVAMXF_UL_DELTA_ENTRY_ARRAY, &item);
  if (result == 0 && item.length < 8) result = KOVAMXF_ERR_INVALID;
  if (result) {
    kovamxf_log(0, "%s: error getting delta entry array", __func__);
    return result;
  }
  // 86 bytes are the 8-byte array head and 13 entries of 6 bytes, so no more than 13 entries reach
  // file->deltas.
  if (item.length > 86) {
    kovamxf_log(0, "%s: not enough space for delta entry array (%" PRIu64 ")", __func__, item.length);
    return KOVAMXF_ERR_NO_SPACE;
  }
  uint32_t count = be32(item.data);
  uint32_t element = be32(item.data + 4);
  if (element != 6) {
    kovamxf_log(0, "%s: don't know how to handle delta entry length %u", __func__, element);
    return KOVAMXF_ERR_INVALID;
  }
  // The count comes from the file; multiplying in 64 bits keeps a huge one from wrapping and
  // passing.
  if (uint64_t(count) * 6 > item.length - 8) return KOVAMXF_ERR_INVALID;
  file->delta_count = count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = item.data + 8 + 6 * i;
    // An entry is a signed byte, an unsigned byte and a big-endian 32-bit number.
    file->deltas[i] = {int8_t(e[0]), e[1], be32(e + 2)};
  }
  result = kovamxf_find_item(file, value, KOVAMXF_UL_INDEX_DURATION, &item);
  if (result == 0 && item.length != 8) result = KOVAMXF_ERR_INVALID;
  if (result) {
    kovamxf_log(0, "%s: error getting index duration", __func__);
    return result;
  }
  file->index_duration = be64(item.data);
  // A stored duration of 0 means that the one segment covers the clip. Frame lookup divides by
  // this value, so the clip's duration takes its place.
  if (file->index_duration == 0) file->index_duration = file->duration;
  // Having no entry array is no error: KOVAMXF_STATE_INDEX_ARRAY stays unset, and frames are
  // located by their constant size.
  if (kovamxf_find_item(file, value, KOVAMXF_UL_INDEX_ENTRY_ARRAY, &item) != 0) return 0;
  if (item.length < 8) return KOVAMXF_ERR_INVALID;
  file->state |= KOVAMXF_STATE_INDEX_ARRAY;
  file->entry_length = be32(item.data + 4);
  file->entry_array_offset = uint32_t(item.data - value.data);
  // its_length counts the whole packet, so the head is added to the value. If no search has
  // measured the head, 16 key bytes and a four-byte length are assumed.
  uint32_t head = file->segment_head ? file->segment_head : 20;
  if (value.length > UINT32_MAX - head) return KOVAMXF_ERR_INVALID;
  file->its_length = uint32_t(value.length + head);
  kovamxf_log(4, "%s: use its_length %u", __func__, file->its_length);
  return 0;
}

// Reads segment `start`, and as many up to `last` as fit one read, into consecutive slots of
// its_length bytes. Returns how many were loaded, so the caller repeats the call from there. The
// buffer needs room for last - start + 1 slots.
int32_t kovamxf_load_index_segment(kovamxf_file_t* file, uint32_t start, uint32_t last, uint8_t* buffer) {
  if (!file || !buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t offset = 0;
  switch (file->index_placement) {
    case kovamxf_index_placement::per_body:
      if (start >= file->spread_segments.size()) {
        kovamxf_log(0, "%s: index error, %u >= %zu", __func__, start, file->spread_segments.size());
        return KOVAMXF_ERR_INVALID;
      }
      // Spread segments lie at unrelated positions, each recorded by keep_spread_segment; in the
      // other placements the segments are evenly spaced.
      offset = file->spread_segments[start].offset;
      break;
    case kovamxf_index_placement::footer:
      offset = file->footer_offset + file->footer_header_byte_count + file->partition_pack_skip +
               uint64_t(start) * file->segment_spacing;
      break;
    default:
      offset = file->first_segment_offset + uint64_t(start) * file->segment_spacing;
      break;
  }
  uint32_t remainder = 0;
  uint64_t aligned = offset;
  // Only the remainder is used, as the extra bytes an aligned read needs in front of the segment.
  kovamxf_align_offset64(&aligned, file->callbacks.min_io, &remainder);
  uint64_t n = 1;
  // Several segments are read at once only when their spacing is known and constant. The spacing
  // is tested for zero before it is used as a divisor.
  if (file->index_placement != kovamxf_index_placement::per_body && file->segment_spacing &&
      file->scratch_size / file->segment_spacing > 1 && last > start) {
    n = std::min<uint64_t>(last - start + 1, file->scratch_size / file->segment_spacing);
    kovamxf_log(6, "%s: try to read %" PRIu64 " segments at once", __func__, n);
    // With a scratch buffer of 100000 bytes, spacing and its_length of 30000 and a remainder of
    // 12000, three segments would need 12000 + 60000 + 30000 = 102000 bytes, so n drops to 2 and
    // 72000 bytes are enough.
    while (n > 1 && uint64_t(remainder) + (n - 1) * file->segment_spacing + file->its_length > file->scratch_size) {
      --n;
      kovamxf_log(6, "%s: reduce to %" PRIu64 " segments at once", __func__, n);
    }
  }
  // The last segment counts with its own length, not its spacing, so bytes between segments are
  // not read behind it.
  uint64_t span = (n - 1) * file->segment_spacing + file->its_length;
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  int32_t result = read_scratch(file, offset, span, &data, &available, __func__);
  if (result) {
    kovamxf_log(0, "%s: error loading segment %u: %ld (type %d, offset 0x%" PRIx64 ", min_io 0x%x)", __func__, start,
                long(result), int(file->index_placement), offset, file->callbacks.min_io);
    return result == KOVAMXF_ERR_INTERNAL ? result : KOVAMXF_ERR_READ;
  }
  for (uint64_t i = 0; i < n; ++i) {
    // In the file the segments are segment_spacing apart, in the buffer its_length apart; anything
    // between them is dropped here.
    uint64_t at = i * file->segment_spacing;
    uint8_t* slot = buffer + i * file->its_length;
    // Bytes past the end of the file read as zeros, which no lookup accepts.
    uint64_t have = available > at ? std::min<uint64_t>(available - at, file->its_length) : 0;
    std::memcpy(slot, data + at, have);
    std::memset(slot + have, 0, file->its_length - have);
  }
  return int32_t(n);
}

// Finds the first index segment, takes the table's values from it, works out where the other
// segments are and loads them into index_buffer. KOVAMXF_CP_INDEX_READY is what
// kovamxf_prepare_index_entry checks, so on the normal path it is set last, after the duration is
// verified.
int32_t kovamxf_init_index_access(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  bool from_footer = file->state & KOVAMXF_STATE_METADATA_FROM_FOOTER;
  uint64_t position = 0;
  // A nonzero index byte count places the index right behind the header metadata. If that metadata
  // came from the footer, the same sum is taken relative to the footer.
  if (file->index_byte_count) {
    position = file->run_in + file->partition_pack_skip + file->header_byte_count;
    kovamxf_log(4, "%s: ri %" PRIu64 ", pps %u, hbc %" PRIu64, __func__, file->run_in, file->partition_pack_skip,
                file->header_byte_count);
    if (from_footer) {
      position += file->footer_offset;
      kovamxf_log(4, "%s: add fpo %" PRIu64, __func__, file->footer_offset);
    }
  } else {
    kovamxf_log(4, "%s: search first body partition", __func__);
    if (file->partitions.empty()) {
      kovamxf_log(0, "%s: index table error (1)", __func__);
      return KOVAMXF_ERR_NO_MATCH;
    }
    position = file->partitions[0];
  }
  kovamxf_region_t value{}, rest{};
  uint64_t value_position = 0;
  int32_t result = search_segment(file, position, &value, &value_position, &rest, "%s: error during read (1), (%d/%s)");
  // A read error ends the search, while a segment that was just not found leads to the next place.
  if (result == KOVAMXF_ERR_READ) return result;
  if (result == 0) {
    file->index_placement = file->index_byte_count
                                ? (from_footer ? kovamxf_index_placement::footer : kovamxf_index_placement::header)
                                : kovamxf_index_placement::first_body;
    kovamxf_log(4, "%s:%d found first index segment", __func__, __LINE__);
  } else {
    if (file->partitions.empty()) {
      kovamxf_log(0, "%s: index table error (1)", __func__);
      return result;
    }
    // Here the access counts as ready without an index: the recovery state makes frame lookup work
    // without a known duration.
    if (file->state & KOVAMXF_STATE_DUMMY_PARTITIONS) {
      file->index_placement = kovamxf_index_placement::footer;
      file->state |= KOVAMXF_STATE_RECOVERY | KOVAMXF_STATE_INDEX_ARRAY | (1u << 1);
      kovamxf_log(2, "%s: no index table found, scan for first frame", __func__);
      file->cp_state |= KOVAMXF_CP_INDEX_READY;
      return 0;
    }
    // The second try goes to the next body partition, since an index may follow the essence it
    // describes, or to the footer when there is only one body partition.
    position = file->partitions.size() > 1 ? file->partitions[1] : file->footer_offset;
    result = search_segment(file, position, &value, &value_position, &rest, "%s: error during read (2), (%d/%s)");
    if (result == KOVAMXF_ERR_READ) return result;
    if (result) {
      kovamxf_log(0, "%s: index table error (2)", __func__);
      return result;
    }
    file->index_placement =
        file->partitions.size() > 1 ? kovamxf_index_placement::per_body : kovamxf_index_placement::footer;
  }
  // value_position is behind key and length, so the head is taken off to get the start of the
  // packet.
  file->first_segment_offset = value_position - file->segment_head;
  result = kovamxf_parse_index_segment(file, value);
  if (result) return result;
  // A duration of 0 or of all one bits marks a clip that was not finished.
  if (file->duration == 0 || file->duration == UINT64_MAX) file->state |= KOVAMXF_STATE_RECOVERY;

  if (file->state & KOVAMXF_STATE_INDEX_ARRAY) {
    if (file->state & KOVAMXF_STATE_RECOVERY) {
      // An unfinished clip is located by its recovery, not by its index.
      file->cp_state |= KOVAMXF_CP_INDEX_READY;
      return 0;
    }
    if (file->index_duration == 0) {
      kovamxf_log(0, "%s: index table error: index duration 0", __func__);
      return KOVAMXF_ERR_INVALID;
    }
    uint64_t segments = segments_needed(file);
    bool spread = file->index_placement == kovamxf_index_placement::per_body;
    if (!spread && segments > 1) {
      kovamxf_region_t next{};
      uint8_t ber = 0;
      // Without a second segment right behind the first, the segments lie
      // in other partitions.
      if (kovamxf_find_section_with_len(file, &next, &ber, rest, kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT)) != 0) {
        spread = true;
      } else {
        // The distance between two values equals the distance between two packets as long as their
        // heads are alike, and it includes any fill in between.
        uint64_t next_position = value_position + uint64_t(next.data - value.data);
        if (next_position - value_position > UINT32_MAX) return KOVAMXF_ERR_INVALID;
        file->segment_spacing = uint32_t(next_position - value_position);
      }
    }
    // Covers both the segments found in a later body partition and a first segment without a
    // follower. From here on the number of segments is what the partitions really hold, not what
    // the duration suggests.
    if (spread) {
      file->index_placement = kovamxf_index_placement::per_body;
      result = collect_spread_index(file);
      if (result) return result;
      segments = file->spread_segments.size();
    }
    // The segments each take their length in the file; never allocate for
    // more than the file holds.
    if (segments > UINT32_MAX || !file_holds(file, segments * file->its_length)) {
      kovamxf_log(0, "%s: %" PRIu64 " index segments of %u bytes exceed the file", __func__, segments,
                  file->its_length);
      return KOVAMXF_ERR_INVALID;
    }
    try {
      file->index_buffer.assign(segments * file->its_length, 0);
    } catch (const std::bad_alloc&) {
      kovamxf_log(0, "%s: could not alloc index buffer", __func__);
      return KOVAMXF_ERR_ALLOC;
    }
    kovamxf_log(4, "index load start");
    // Advances by the number of segments each call managed. Zero or less must end the loop, or it
    // would not terminate.
    for (uint64_t s = 0; s < segments;) {
      int32_t loaded = kovamxf_load_index_segment(file, uint32_t(s), uint32_t(segments - 1),
                                                  file->index_buffer.data() + s * file->its_length);
      if (loaded <= 0) {
        kovamxf_log(0, "%s: could not load index segment %" PRIu64 " (%ld)", __func__, s, long(loaded));
        return loaded < 0 ? loaded : KOVAMXF_ERR_INTERNAL;
      }
      s += uint64_t(loaded);
    }
    file->first_loaded_segment = 0;
    file->loaded_segments = uint32_t(segments);
    kovamxf_log(4, "index load done (%u segments)", file->loaded_segments);
  } else if (file->edit_unit_byte_count == 0) {
    kovamxf_log(0, "%s: index table error: needs index entry array", __func__);
    return 0;
  }
  if (int32_t r = check_duration(file)) return r;
  file->cp_state |= KOVAMXF_CP_INDEX_READY;
  return 0;
}

// Returns a pointer to the frame's entry inside index_buffer. It is valid only until the buffer is
// filled again, and it has at least 11 readable bytes.
int32_t kovamxf_get_index_entry(kovamxf_file_t* file, uint64_t frame, const uint8_t** entry) {
  if (!file || !entry) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!(file->state & KOVAMXF_STATE_INDEX_ARRAY) || file->index_duration == 0) {
    kovamxf_log(0, "%s: file has no index entry array", __func__);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  // With 250 frames per segment, frame 601 is entry 101 of segment 2.
  uint64_t segment = frame / file->index_duration;
  uint64_t position = frame % file->index_duration;
  if (!file->spread_segments.empty()) {
    // Spread segments may differ in length, so the division does not hold for them. The search
    // finds the first segment starting after the frame, and the one before it contains the frame.
    // Since the first start is 0, the subtraction cannot go below zero.
    auto after = std::upper_bound(file->spread_segments.begin(), file->spread_segments.end(), frame,
                                  [](uint64_t unit, const kovamxf_spread_segment_t& s) { return unit < s.start; });
    segment = uint64_t(after - file->spread_segments.begin()) - 1;
    position = frame - file->spread_segments[segment].start;
  }
  if (segment < file->first_loaded_segment || segment >= uint64_t(file->first_loaded_segment) + file->loaded_segments) {
    kovamxf_log(0, "%s: load of segment %" PRIu64 " failed", __func__, segment);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  uint8_t* slot = file->index_buffer.data() + (segment - file->first_loaded_segment) * file->its_length;
  uint64_t size = 0, length = 0;
  uint8_t ber = 0;
  // A slot that was filled with zeros past the end of the file fails here.
  int32_t result = kovamxf_check_key(slot, kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT));
  if (result) return result;
  // The segment may be shorter than its slot, so its real length is read from the packet, with the
  // slot as the limit.
  result = klv_size(slot, file->its_length, &size, &length, &ber);
  if (result) return KOVAMXF_ERR_INVALID;
  kovamxf_region_t value{slot + 16 + ber, length};
  kovamxf_region_t array{};
  result = kovamxf_find_item(file, value, KOVAMXF_UL_INDEX_ENTRY_ARRAY, &array);
  if (result) return result;
  if (array.length < 8) return KOVAMXF_ERR_INVALID;
  uint32_t element = be32(array.data + 4);
  // An entry needs 11 bytes: three single bytes and the 8-byte stream offset. A size other than
  // that of the first segment is refused because kovamxf_get_index_data relies on entry_length.
  if (element != file->entry_length || element < 11) {
    kovamxf_log(0, "%s: can not handle index array element length %u!", __func__, element);
    return KOVAMXF_ERR_INVALID;
  }
  uint64_t count = be32(array.data);
  // Count and element are both 32-bit values held in a 64-bit product, so a false count cannot
  // wrap past the array's length.
  if (position >= count || count * element > array.length - 8) {
    kovamxf_log(0, "%s: element count %" PRIu64 ", need index %" PRIu64 "!", __func__, count, position);
    return KOVAMXF_ERR_INVALID;
  }
  *entry = array.data + 8 + position * element;
  return 0;
}

// A frame can be located in one of three ways: constant edit unit size, index entries or recovered
// frames. Without any of them the handle counts as not initialized.
int32_t kovamxf_prepare_index_entry(kovamxf_file_t* file, uint64_t frame) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (!(file->cp_state & KOVAMXF_CP_INDEX_READY) ||
      (!file->edit_unit_byte_count && !(file->state & KOVAMXF_STATE_INDEX_ARRAY) && file->recovered.empty())) {
    kovamxf_log(0, "%s: not initialized!", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  if (frame >= file->duration && !open_ended(file)) {
    kovamxf_log(0, "%s: frame requested %" PRIu64 ", duration %" PRIu64, __func__, frame, file->duration);
    return KOVAMXF_ERR_RANGE;
  }
  return 0;
}

// Skips the checks for readiness and range, so the caller must have made them, as
// kovamxf_get_cp_offset does. cp_end uses it for the following frame.
int32_t kovamxf_get_cp_offset_nocheck(kovamxf_file_t* file, uint64_t frame, uint64_t* offset) {
  if (!file || !offset) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Recovery takes precedence over an index array, because the state flag for the array can be set
  // on an unfinished clip too.
  if (!file->recovered.empty() || file->recovery_limit) {
    kovamxf_recovered_frame_t found{};
    int32_t result = recovered_frame(file, frame, &found);
    if (result) return result;
    *offset = found.offset;
  } else if (file->state & KOVAMXF_STATE_INDEX_ARRAY) {
    const uint8_t* entry = nullptr;
    int32_t result = kovamxf_get_index_entry(file, frame, &entry);
    if (result) return result;
    // The stream offset follows the three single bytes at the start of the entry.
    uint64_t stream = be64(entry + 3);
    // Without spans the partitions are taken as evenly laid out: at 250 frames per segment, frame
    // 601 adds two partition strides to its stream offset.
    if (file->body_spans.empty()) {
      *offset = file->essence_start + (frame / file->index_duration) * file->partition_stride + stream;
    } else {
      // Picks the last span starting at or before the stream offset. With spans at stream 0 and
      // 5000 and file positions 10000 and 20000, stream offset 6000 becomes 20000 + 1000 = 21000.
      auto after = std::upper_bound(file->body_spans.begin(), file->body_spans.end(), stream,
                                    [](uint64_t at, const kovamxf_body_span_t& s) { return at < s.stream_offset; });
      // An offset before the first span belongs to no known partition, and stepping back from
      // begin() would be undefined.
      if (after == file->body_spans.begin()) return KOVAMXF_ERR_INVALID;
      --after;
      *offset = after->file_offset + (stream - after->stream_offset);
    }
  } else {
    *offset = file->essence_start + frame * file->edit_unit_byte_count;
  }
  kovamxf_log(6, "%s: index %" PRIu64 " -> offset 0x%08" PRIx64, __func__, frame, *offset);
  return 0;
}

int32_t kovamxf_get_cp_offset(kovamxf_file_t* file, uint64_t frame, uint64_t* offset) {
  if (!file || !offset) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  // The geometry comes before the frame check, which depends on the ready flag, the duration and
  // the recovered frames.
  if (int32_t r = ensure_geometry(file)) return r;
  if (int32_t r = kovamxf_prepare_index_entry(file, frame)) return r;
  return kovamxf_get_cp_offset_nocheck(file, frame, offset);
}

namespace kovamxf_detail {

// Finds the first byte after a frame's package. `offset` must be the frame's own start, because it
// decides which partition packs count as lying behind it.
int32_t cp_end(kovamxf_file_t* file, uint64_t frame, uint64_t offset, uint64_t* end) {
  uint64_t next = 0;
  if (!file->recovered.empty() || file->recovery_limit) {
    kovamxf_recovered_frame_t found{};
    int32_t result = recovered_frame(file, frame, &found);
    if (result) return result;
    *end = found.end;
    return 0;
  }
  // Normally the package ends where the next frame begins, and for the last frame where the
  // essence ends. If the frame starts at 1000, the next at 5000 and a partition pack at 4000, the
  // loop below moves the end to 4000.
  if (frame + 1 < file->duration) {
    int32_t result = kovamxf_get_cp_offset_nocheck(file, frame + 1, &next);
    if (result) return result;
  } else {
    next = file->essence_end;
  }
  // A partition pack between two frames (or after the last) ends the package.
  for (uint64_t partition : file->partitions)
    if (partition > offset && partition < next) next = partition;
  // Entries out of order would make the caller's subtraction wrap to a huge length.
  if (next < offset) {
    kovamxf_log(0, "%s: internal error, frame_id %" PRIu64 ", %" PRIu64 " > %" PRIu64, "kovamxf_get_cp_length", frame,
                offset, next);
    return KOVAMXF_ERR_INTERNAL;
  }
  *end = next;
  return 0;
}

}  // namespace kovamxf_detail

int32_t kovamxf_get_cp_length(kovamxf_file_t* file, uint64_t frame, uint32_t* length) {
  kovamxf_index_data_t data{};
  if (!length) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // The frame's start and end are worked out there, and a null file is refused there as well.
  int32_t result = kovamxf_get_index_data(file, frame, &data);
  if (result) return result;
  *length = data.length;
  return 0;
}

int32_t kovamxf_get_index_data(kovamxf_file_t* file, uint64_t frame, kovamxf_index_data_t* data) {
  if (!file || !data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t offset = 0, end = 0;
  int32_t result = kovamxf_get_cp_offset(file, frame, &offset);
  if (result) return result;
  result = cp_end(file, frame, offset, &end);
  if (result) return result;
  // The length is stored in 32 bits, so a longer package is refused instead of being cut off.
  if (end - offset > UINT32_MAX) return KOVAMXF_ERR_INVALID;
  *data = kovamxf_index_data_t{offset, uint32_t(end - offset), 0, 0, 0, 0};
  // Recovered frames supply just the slice offset. For clips of constant unit size neither branch
  // runs, and the fields after the length stay 0.
  if (!file->recovered.empty()) {
    data->slice_offset = file->recovered[frame].slice_offset;
  } else if ((file->state & KOVAMXF_STATE_INDEX_ARRAY) && !file->recovery_limit) {
    const uint8_t* entry = nullptr;
    result = kovamxf_get_index_entry(file, frame, &entry);
    if (result) return result;
    data->temporal_offset = entry[0];
    data->key_frame_offset = entry[1];
    data->flags = entry[2];
    // Entries of 11 bytes hold no slice offsets: the package has one slice.
    data->slice_offset = file->entry_length >= 15 ? be32(entry + 11) : 0;
  }
  return 0;
}

// Sets the index geometry from the frame rate and reserves room for partition offsets. The
// reservation does not change the size of file->partitions, so code that tests it for being empty
// is not affected.
int32_t kovamxf_index_buffer_init(kovamxf_file_t* file, uint64_t frame_count) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (file->edit_rate[1] == 0) return KOVAMXF_ERR_INVALID;
  // Rounds fractional rates up to the nominal one in integers: 30000/1001 gives 29970, then 29971
  // * 1001 / 1000000 = 30. A plain 25/1 gives 25001 * 1001 / 1000000 = 25.
  uint32_t rate = uint32_t((uint64_t(file->edit_rate[0]) * 1000 / file->edit_rate[1] + 1) * 1001 / 1000000);
  uint32_t multiplier = 1;
  // Halves high rates to 30 or less and makes up for it in the multiplier, so 60 becomes 30 with
  // multiplier 2. At a multiplier of 16 the loop stops and falls back to 8, which bounds the
  // segment duration.
  while (rate > 30) {
    rate /= 2;
    multiplier *= 2;
    if (multiplier >= 10) {
      multiplier = 8;
      kovamxf_log(2, "implausible frame rate %u/%u, limiting multiplier to %u", file->edit_rate[0], file->edit_rate[1],
                  multiplier);
      break;
    }
  }
  // A reading handle plans no partitions of its own: the duration doubles.
  uint64_t duration = uint64_t(multiplier) * (rate < 26 ? 120 : 150) * 2;
  file->index_duration = duration;
  file->its_length = kovamxf_index_segment_size(file, uint32_t(duration));
  // 11 bytes for the basic entry and four for one slice offset, the form kovamxf_get_index_data
  // reads at byte 11.
  file->entry_length = 15;
  // One more than the full segments, to cover a partial last one: 601 frames at 240 give 3.
  uint64_t capacity = frame_count / duration + 1;
  try {
    if (file->partitions.capacity() < capacity) file->partitions.reserve(capacity);
  } catch (const std::exception&) {
    kovamxf_log(0, "%s: allocation of partition offset buffer failed", __func__);
    return KOVAMXF_ERR_ALLOC;
  }
  file->partition_capacity = uint32_t(std::min<uint64_t>(capacity, UINT32_MAX));
  return 0;
}
