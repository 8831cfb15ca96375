// The packs that frame the partitions of a clip being written: partition
// packs with their bookkeeping and the random index pack.
#include <cinttypes>
#include <cstring>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfDictionary.h"
#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

// Key, length, the fixed fields up to the operational pattern and the
// essence-container batch header.
constexpr uint32_t kPartitionPackFixed = 16 + 4 + 80 + 8;
// The smallest cursor a partition pack is attempted in.
constexpr uint64_t kPartitionPackMinimum = 146;
// The status is written into byte 14 of the partition pack key, just behind the kind.
constexpr uint8_t kStatusOpenIncomplete = 1;
constexpr uint8_t kStatusOpenComplete = 3;
constexpr uint8_t kStatusClosedComplete = 4;

// Returns the position behind the value so that calls can be nested or chained. It checks no
// bounds, so the pack writers compare the whole length with the cursor first.
uint8_t* put(uint8_t* p, uint64_t value, unsigned bytes) {
  Kova::storeBigBytes(p, value, bytes);
  return p + bytes;
}

// Finalizing overrides the kind: a header packed as 1 during recording gets 4 when it is packed
// again at the end. Before that, a body partition is open only for linear writing.
uint8_t partition_status(const kovamxf_file_t* file, uint8_t kind) {
  if (file->write_state & KOVAMXF_WRITE_FINALIZING) return kStatusClosedComplete;
  switch (kind) {
    case 2: return kStatusOpenIncomplete;
    case 3: return (file->write_state & KOVAMXF_WRITE_LINEAR) ? kStatusOpenComplete : kStatusClosedComplete;
    default: return kStatusOpenComplete;
  }
}

}  // namespace

namespace kovamxf_detail {

// Two labels give 108 + 32 = 140 bytes, four give 172.
uint32_t partition_pack_length(uint32_t label_count) { return kPartitionPackFixed + 16 * label_count; }

// Null labels are logged and left out, both of the count and of the batch, so the length always
// matches what is written. Nothing is stored before the space check passes, which leaves the
// cursor untouched on failure.
int32_t put_partition_pack(kovamxf_wbuffer_t* cursor, const partition_values_t& v) {
  uint32_t labels = 0;
  for (uint32_t i = 0; i < v.label_count; ++i) {
    if (v.labels[i])
      ++labels;
    else
      kovamxf_log(0, "%s: internal error: no key", __func__);
  }
  uint32_t length = partition_pack_length(labels);
  if (length > cursor->remaining) {
    kovamxf_log(0, "%s@%s:%d: length error: %u > %" PRIu64, "kovamxf_shrink_wbuffer_start_int", __func__, 1, length,
                cursor->remaining);
    return KOVAMXF_ERR_NO_SPACE;
  }
  uint8_t* p = kovamxf_add_ul_key(cursor->data, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK));
  // p stands behind the 16-byte key, so these are its bytes 13 to 15.
  p[-3] = v.kind;
  p[-2] = v.status;
  p[-1] = 0;
  uint8_t field = 4;
  // The length field covers what follows key and length: 156 - 20 = 136 for three labels. It is
  // forced to four bytes, which the fixed pack size counts on.
  kovamxf_write_ber_length(p, length - 20, &field);
  p += 4;
  p = put(p, 1, 2);
  p = put(p, 3, 2);
  p = put(p, v.kag, 4);
  p = put(p, v.this_partition, 8);
  p = put(p, v.previous_partition, 8);
  p = put(p, v.footer_partition, 8);
  p = put(p, v.header_byte_count, 8);
  p = put(p, v.index_byte_count, 8);
  // An IndexSID is named only if index bytes follow; 2 is also the value write_ecd puts into the
  // header metadata.
  p = put(p, v.index_byte_count ? 2 : 0, 4);
  p = put(p, v.body_offset, 8);
  p = put(p, v.body_sid, 4);
  std::memcpy(p, kovamxf_ul(KOVAMXF_UL_OPERATIONAL_PATTERN_1A)->key, 16);
  p += 16;
  p = put(p, labels, 4);
  p = put(p, 16, 4);
  for (uint32_t i = 0; i < v.label_count; ++i)
    if (v.labels[i]) p = kovamxf_add_ul_key(p, v.labels[i]);
  kovamxf_shrink_wbuffer_start_int(cursor, length, __func__, 2);
  return int32_t(length);
}

int32_t put_random_index_pack(kovamxf_wbuffer_t* cursor, const uint64_t* body_offsets, const uint32_t* body_sids,
                              uint64_t body_count, uint64_t footer_offset) {
  // 16 key, 4 length, 12 each for the header and footer entries and 4 for the closing total; two
  // body partitions make 72 bytes.
  uint64_t length = 48 + 12 * body_count;
  if (length > cursor->remaining || length > UINT32_MAX) {
    kovamxf_log(0, "%s@%s:%d: length error: %" PRIu64 " > %" PRIu64, "kovamxf_shrink_wbuffer_start_int", __func__, 1,
                length, cursor->remaining);
    return KOVAMXF_ERR_NO_SPACE;
  }
  uint8_t* p = kovamxf_add_ul_key(cursor->data, kovamxf_ul(KOVAMXF_UL_RANDOM_INDEX_PACK));
  uint8_t field = 4;
  kovamxf_write_ber_length(p, length - 20, &field);
  p += 4;
  // The header partition comes first, with BodySID 0 at offset 0.
  p = put(put(p, 0, 4), 0, 8);
  for (uint64_t i = 0; i < body_count; ++i) {
    p = put(put(p, body_sids[i], 4), body_offsets[i], 8);
  }
  p = put(put(p, 0, 4), footer_offset, 8);
  // The total includes the key, so a reader at the end of the file can step back to the start of
  // the pack.
  put(p, length, 4);
  kovamxf_shrink_wbuffer_start_int(cursor, length, __func__, 2);
  return int32_t(length);
}

}  // namespace kovamxf_detail

// Two labels are fixed, multiple mappings and picture; sound and data add one each, as in the
// label list of a recovered clip.
uint32_t kovamxf_body_partition_pack_size(uint32_t kag, int with_sound, int with_data) {
  uint32_t size = partition_pack_length(2 + (with_sound ? 1 : 0) + (with_data ? 1 : 0));
  kovamxf_align_size32(&size, kag, 20);
  return size;
}

// Returns the pack's size or a negative error. The partition bookkeeping changes only after the
// pack has been written, so a pack that did not fit is not recorded.
int32_t kovamxf_write_partition_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind,
                                       uint64_t offset, uint64_t header_byte_count, uint64_t index_byte_count) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  // This is only a first test; put_partition_pack checks the exact length, which is 172 with four
  // labels.
  if (cursor->remaining < kPartitionPackMinimum) {
    kovamxf_log(0, "%s: not enough buffer space", __func__);
    return KOVAMXF_ERR_NO_SPACE;
  }
  if (kind < 2 || kind > 4) {
    kovamxf_log(0, "%s: called with unknown type 0x%02x", __func__, unsigned(kind));
    return KOVAMXF_ERR_PARAM;
  }
  bool finalizing = file->write_state & KOVAMXF_WRITE_FINALIZING;
  partition_values_t v{};
  v.kind = kind;
  v.status = partition_status(file, kind);
  v.kag = (kind == 3 && (file->write_cp_flags & KOVAMXF_CP_ALIGN_ESSENCE)) ? 1 : file->kag;
  v.this_partition = offset;
  v.previous_partition = kind == 2 ? 0 : file->previous_partition;
  // Other kinds take the stored offset, so a header packed after the footer points to it.
  v.footer_partition = kind == 4 ? offset : file->footer_offset;
  v.header_byte_count = header_byte_count;
  v.index_byte_count = index_byte_count;
  v.body_sid = (kind == 3 && !finalizing) ? 1 : 0;
  v.labels = file->container_labels;
  v.label_count = file->container_label_count;
  if (kind == 3) {
    if (file->partitions.size() >= file->partition_capacity) {
      kovamxf_log(0, "%s: no more than %lu body partitions", __func__,
                  static_cast<unsigned long>(file->partition_capacity));
      return KOVAMXF_ERR_NO_SPACE;
    }
    // The essence bytes of the body partitions before this one.
    if (!finalizing && !file->partitions.empty())
      v.body_offset = offset - file->partition_bytes_total - file->first_body_partition;
  }
  int32_t written = put_partition_pack(cursor, v);
  if (written < 0) return written;
  if (kind == 4) file->footer_offset = offset;
  if (kind == 3) {
    if (file->partitions.empty()) file->first_body_partition = offset;
    // Pack and index bytes are no essence and must be taken out of later body offsets. With the
    // first partition at 1000, a 512-byte pack, no index and 5000 essence bytes, the second lies
    // at 6512 and gets 6512 - 512 - 1000 = 5000.
    file->partition_bytes_total += index_byte_count + file->body_pack_size;
    file->partitions.push_back(offset);
    // Kept parallel to partitions; the random index pack reads both lists by the same position.
    file->partition_sids.push_back(v.body_sid);
  }
  if (v.body_sid == 0) file->write_state |= KOVAMXF_WRITE_NO_ESSENCE_PARTITION;
  // The footer is not recorded as a predecessor.
  if (kind != 4) file->previous_partition = offset;
  return written;
}

// Belongs after the footer partition, whose offset is stored when its pack is written and closes
// the list here.
int32_t kovamxf_write_random_index_pack(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  // Each body partition is listed with the BodySID its own pack carries.
  return put_random_index_pack(cursor, file->partitions.data(), file->partition_sids.data(), file->partitions.size(),
                               file->footer_offset);
}
