// Header assembly of a clip being written: the primer pack with its local
// tags, set framing, local items and the order of the header partition.
#include <cinttypes>
#include <cstring>
#include <vector>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// Local tags from here on are handed out by the primer writer in list order. The first 512 of them
// stay below kDynamicBlockTag.
constexpr uint16_t kFirstDynamicTag = 0x8000;
constexpr uint16_t kLastDynamicTag = 0xDFFF;
// Per-frame dynamic metadata carries this tag in every content package, so
// the primer names it with the same tag.
constexpr uint16_t kDynamicBlockTag = 0x8200;

// Items every header may hold, in the order the primer lists them.
constexpr kovamxf_ul_id kBaseEntries[] = {
    KOVAMXF_UL_INSTANCE_UID, KOVAMXF_UL_LAST_MODIFIED_DATE, KOVAMXF_UL_VERSION, KOVAMXF_UL_IDENTIFICATIONS,
    KOVAMXF_UL_CONTENT_STORAGE, KOVAMXF_UL_OPERATIONAL_PATTERN, KOVAMXF_UL_ESSENCE_CONTAINERS, KOVAMXF_UL_DM_SCHEMES,
    KOVAMXF_UL_THIS_GENERATION_UID, KOVAMXF_UL_COMPANY_NAME, KOVAMXF_UL_PRODUCT_NAME, KOVAMXF_UL_VERSION_STRING,
    KOVAMXF_UL_PRODUCT_UID, KOVAMXF_UL_MODIFICATION_DATE, KOVAMXF_UL_PACKAGES, KOVAMXF_UL_ESSENCE_CONTAINER_DATA,
    KOVAMXF_UL_LINKED_PACKAGE_UID, KOVAMXF_UL_INDEX_SID, KOVAMXF_UL_BODY_SID, KOVAMXF_UL_PACKAGE_UID,
    KOVAMXF_UL_PACKAGE_CREATION_DATE, KOVAMXF_UL_PACKAGE_MODIFIED_DATE, KOVAMXF_UL_PACKAGE_TRACKS, KOVAMXF_UL_TRACK_ID,
    KOVAMXF_UL_TRACK_NUMBER, KOVAMXF_UL_EDIT_RATE, KOVAMXF_UL_ORIGIN, KOVAMXF_UL_TRACK_SEQUENCE,
    KOVAMXF_UL_DATA_DEFINITION, KOVAMXF_UL_COMPONENT_DURATION, KOVAMXF_UL_STRUCTURAL_COMPONENTS,
    KOVAMXF_UL_ROUNDED_TIMECODE_BASE, KOVAMXF_UL_START_TIMECODE, KOVAMXF_UL_DROP_FRAME, KOVAMXF_UL_START_POSITION,
    KOVAMXF_UL_SOURCE_PACKAGE_ID, KOVAMXF_UL_SOURCE_TRACK_ID, KOVAMXF_UL_SOURCE_PACKAGE_DESCRIPTOR,
    KOVAMXF_UL_SAMPLE_RATE, KOVAMXF_UL_ESSENCE_CONTAINER, KOVAMXF_UL_SUBDESCRIPTOR_UIDS, KOVAMXF_UL_LINKED_TRACK_ID,
    KOVAMXF_UL_SIGNAL_STANDARD, KOVAMXF_UL_FRAME_LAYOUT, KOVAMXF_UL_STORED_WIDTH, KOVAMXF_UL_STORED_HEIGHT,
    KOVAMXF_UL_STORED_F2_OFFSET, KOVAMXF_UL_SAMPLED_WIDTH, KOVAMXF_UL_SAMPLED_HEIGHT, KOVAMXF_UL_SAMPLED_X_OFFSET,
    KOVAMXF_UL_SAMPLED_Y_OFFSET, KOVAMXF_UL_DISPLAY_HEIGHT, KOVAMXF_UL_DISPLAY_WIDTH, KOVAMXF_UL_DISPLAY_X_OFFSET,
    KOVAMXF_UL_DISPLAY_Y_OFFSET, KOVAMXF_UL_DISPLAY_F2_OFFSET, KOVAMXF_UL_ASPECT_RATIO, KOVAMXF_UL_VIDEO_LINE_MAP,
    KOVAMXF_UL_TRANSFER_CHARACTERISTIC, KOVAMXF_UL_IMAGE_ALIGNMENT_OFFSET, KOVAMXF_UL_IMAGE_START_OFFSET,
    KOVAMXF_UL_IMAGE_END_OFFSET, KOVAMXF_UL_FIELD_DOMINANCE, KOVAMXF_UL_PICTURE_CODING, KOVAMXF_UL_COMPONENT_DEPTH,
    KOVAMXF_UL_HORIZONTAL_SUBSAMPLING, KOVAMXF_UL_VERTICAL_SUBSAMPLING, KOVAMXF_UL_COLOR_SITING,
    KOVAMXF_UL_REVERSED_BYTE_ORDER, KOVAMXF_UL_PADDING_BITS, KOVAMXF_UL_BLACK_REF_LEVEL, KOVAMXF_UL_WHITE_REF_LEVEL,
    KOVAMXF_UL_COLOR_RANGE, KOVAMXF_UL_SINGLE_SEQUENCE, KOVAMXF_UL_CONSTANT_B_FRAMES, KOVAMXF_UL_CODED_CONTENT_TYPE,
    KOVAMXF_UL_LOW_DELAY, KOVAMXF_UL_CLOSED_GOP, KOVAMXF_UL_IDENTICAL_GOP, KOVAMXF_UL_MAX_GOP,
    KOVAMXF_UL_B_PICTURE_COUNT, KOVAMXF_UL_BIT_RATE, KOVAMXF_UL_PROFILE_AND_LEVEL, KOVAMXF_UL_AUDIO_SAMPLING_RATE,
    KOVAMXF_UL_LOCKED, KOVAMXF_UL_AUDIO_REF_LEVEL, KOVAMXF_UL_CHANNEL_COUNT, KOVAMXF_UL_QUANTIZATION_BITS,
    KOVAMXF_UL_BLOCK_ALIGN, KOVAMXF_UL_AVERAGE_BYTES_PER_SECOND, KOVAMXF_UL_CHANNEL_STATUS_MODE,
    KOVAMXF_UL_FIXED_CHANNEL_STATUS, KOVAMXF_UL_INDEX_EDIT_RATE, KOVAMXF_UL_INDEX_START_POSITION,
    KOVAMXF_UL_INDEX_DURATION, KOVAMXF_UL_EDIT_UNIT_BYTE_COUNT, KOVAMXF_UL_SLICE_COUNT,
    KOVAMXF_UL_DELTA_ENTRY_ARRAY, KOVAMXF_UL_INDEX_ENTRY_ARRAY, KOVAMXF_UL_SOUND_ESSENCE_CODING,
    KOVAMXF_UL_CONTAINER_DURATION,
};
constexpr kovamxf_ul_id kMpegEntries[] = {KOVAMXF_UL_ACTIVE_FORMAT_DESCRIPTOR};
constexpr kovamxf_ul_id kRawEntries[] = {KOVAMXF_UL_SCANNING_DIRECTION, KOVAMXF_UL_BAYER_PATTERN};
// Differs from kRawEntries by the sub-descriptor array alone. An unmapped raw clip gets that entry
// separately, and just when the RDD 18 entries are listed.
constexpr kovamxf_ul_id kRawMappedEntries[] = {KOVAMXF_UL_SCANNING_DIRECTION, KOVAMXF_UL_BAYER_PATTERN,
                                               KOVAMXF_UL_SUB_DESCRIPTORS};
constexpr kovamxf_ul_id kProResEntries[] = {KOVAMXF_UL_SCANNING_DIRECTION, KOVAMXF_UL_CODING_EQUATIONS,
                                            KOVAMXF_UL_COLOR_PRIMARIES, KOVAMXF_UL_SUB_DESCRIPTORS};
constexpr kovamxf_ul_id kMakerEntries[] = {KOVAMXF_UL_FILL,         KOVAMXF_UL_GENERATION_UID,
                                           KOVAMXF_UL_CAMERA_HEADER, KOVAMXF_UL_LUT_DESIGN_DATA,
                                           KOVAMXF_UL_VIDEO_PARAMETERS_V2, KOVAMXF_UL_LOOK_FILE_INFORMATION,
                                           KOVAMXF_UL_DYNAMIC_BLOCK};
// The RDD 18 scheme's entries this dictionary has ULs for.
constexpr kovamxf_ul_id kRdd18Entries[] = {KOVAMXF_UL_FILL,           KOVAMXF_UL_GENERATION_UID,
                                           KOVAMXF_UL_RDD18_LENS_UNIT, KOVAMXF_UL_RDD18_CAMERA_UNIT,
                                           KOVAMXF_UL_USER_ACQUISITION, KOVAMXF_UL_RDD18_OBJECT_REFERENCES};
constexpr kovamxf_ul_id kLutEntries[] = {KOVAMXF_UL_LUT3D_0, KOVAMXF_UL_LUT3D_1, KOVAMXF_UL_LUT3D_2,
                                         KOVAMXF_UL_LUT3D_3};

// Collects the ids before anything is written, because the entry count and the pack size must be
// known at the front of the pack.
struct PrimerBuilder {
  std::vector<kovamxf_ul_id> ids;
  template <size_t N>
  void add(const kovamxf_ul_id (&list)[N]) {
    ids.insert(ids.end(), list, list + N);
  }
};

// A nonzero tag below 0x8000 is fixed by the dictionary and used as it stands, for example 0x3C0A.
// 0x0000 marks an entry without a fixed tag, and like 0x8000 and up it gets its number from the
// primer writer.
bool static_tag(const uint8_t* tag) { return tag[0] < 0x80 && !(tag[0] == 0 && tag[1] == 0); }

int32_t no_room(const char* function, int check, uint64_t length, uint64_t current, uint64_t maximum) {
  kovamxf_log(0, "%s:%d entry of len %" PRIu64 " does not fit, current: %" PRIu64 ", max: %" PRIu64, function, check,
              length, current, maximum);
  return KOVAMXF_ERR_NO_SPACE;
}

// The partition pack at the start of a header, with its filler to the KAG:
// it takes exactly the body-partition-pack size.
int32_t header_pack(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind, uint64_t offset, uint64_t hbc,
                    uint64_t ibc) {
  // Works on a copy, so a failure leaves the caller's cursor alone. The pack must fill
  // body_pack_size exactly or leave at least 20 bytes, the smallest gap put_filler takes.
  kovamxf_wbuffer_t at = *cursor;
  int32_t written = kovamxf_write_partition_header(file, &at, kind, offset, hbc, ibc);
  if (written < 0) return written;
  if (int32_t r = put_filler(&at, file->body_pack_size - uint32_t(written), __func__)) return r;
  *cursor = at;
  return int32_t(file->body_pack_size);
}

}  // namespace

namespace kovamxf_detail {

// Returns 0 on success, unlike the item and set writers, which return the bytes written; callers
// therefore test this result for any nonzero value.
int32_t put_filler(kovamxf_wbuffer_t* cursor, uint64_t gap, const char* function) {
  if (gap == 0) return 0;
  // A filler is itself a 16-byte key with a 4-byte length, so a gap of 1 to 19 bytes cannot be
  // filled. That means a wrong calculation, whereas a gap larger than the buffer is lack of space.
  if (gap < 20 || gap > cursor->remaining) {
    kovamxf_log(0, "%s: filler of %" PRIu64 " bytes does not fit (%" PRIu64 " left)", function, gap,
                cursor->remaining);
    return gap < 20 ? KOVAMXF_ERR_INTERNAL : KOVAMXF_ERR_NO_SPACE;
  }
  uint8_t field = 4;
  // field asks for a 4-byte length whatever the value, which keeps the header at 20 bytes. A gap
  // of 100 becomes 20 bytes of header and 80 zeros.
  int32_t header = kovamxf_write_filler_header(cursor->data, gap - 20, &field);
  if (header < 0) return header;
  std::memset(cursor->data + header, 0, gap - 20);
  return kovamxf_shrink_wbuffer_start_int(cursor, gap, function, 1);
}

void source_umid(const kovamxf_file_t* file, uint8_t* destination) {
  // The source package carries the material package's UMID with byte 20 raised by one, wrapping
  // from 255 to 0, so the two differ but one can be derived from the other.
  std::memcpy(destination, file->umid, 32);
  destination[20] = uint8_t(destination[20] + 1);
}

int32_t put_item(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, const void* value) {
  return kovamxf_add_local_tag_inc(file, cursor, kovamxf_ul(id), value, cursor->remaining, 1);
}

int32_t put_bytes(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, const void* value,
                  uint32_t length) {
  // The length of a local item is a 16-bit field, so 65535 bytes is the most one item can hold.
  if (length > 0xFFFF) {
    kovamxf_log(0, "%s: item of %u bytes too long", __func__, length);
    return KOVAMXF_ERR_RANGE;
  }
  // The header call takes 32 bits. A plain cast would turn 4 GiB plus 10 bytes of room into 10.
  uint64_t available = cursor->remaining > UINT32_MAX ? UINT32_MAX : cursor->remaining;
  int32_t total = kovamxf_add_local_tag_header(file, cursor->data, kovamxf_ul(id), 0, length, uint32_t(available), 1);
  if (total < 0) return total;
  // The value follows the 2-byte tag and the 2-byte length. An empty item is the header alone, and
  // value may then be null.
  if (length) std::memcpy(cursor->data + 4, value, length);
  kovamxf_shrink_wbuffer_start_int(cursor, uint64_t(total), __func__, 1);
  return total;
}

int32_t put_uid_batch(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, const uint32_t* indexes,
                      uint32_t count) {
  // Eight bytes of count and element size, then 16 per UID: three references make 56 bytes.
  uint32_t length = 8 + 16 * count;
  uint64_t available = cursor->remaining > UINT32_MAX ? UINT32_MAX : cursor->remaining;
  int32_t total = kovamxf_add_local_tag_header(file, cursor->data, kovamxf_ul(id), 0, length, uint32_t(available), 1);
  if (total < 0) return total;
  uint8_t* p = put_be(put_be(cursor->data + 4, count, 4), 16, 4);
  // The UIDs are made from the indexes, so a reference matches the set written with the same
  // index. If one fails, the cursor has not moved yet.
  for (uint32_t i = 0; i < count; ++i, p += 16)
    if (int32_t r = kovamxf_write_uid(file, p, int32_t(indexes[i]))) return r;
  kovamxf_shrink_wbuffer_start_int(cursor, uint64_t(total), __func__, 2);
  return total;
}

int32_t write_set(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const uint8_t* key, int32_t uid_index,
                  const void* argument) {
  // kovamxf_write_generic_structure takes a dictionary entry, not a bare key, so one is built that
  // lives for the duration of the call. The full mask makes all 16 bytes of the key count.
  kovamxf_ul_entry_t entry{};
  std::memcpy(entry.key, key, 16);
  std::memset(entry.mask, 0xff, 16);
  entry.name = "set";
  return kovamxf_write_generic_structure(file, cursor, &entry, uid_index, argument);
}

}  // namespace kovamxf_detail

int32_t kovamxf_add_instuid_tag_inc(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint64_t available,
                                    int32_t uid_index) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (available < 20 || cursor->remaining < 20) {
    kovamxf_log(0, "%s: total length %" PRIu64 " > available length %" PRIu64, __func__, uint64_t(20), available);
    return KOVAMXF_ERR_NO_SPACE;
  }
  // This tag is written directly and not looked up in the primer: 2 bytes of tag, 2 bytes of
  // length holding 16, and 16 bytes of UID, 20 in all.
  uint8_t* p = put_be(put_be(cursor->data, 0x3C0A, 2), 16, 2);
  if (int32_t r = kovamxf_write_uid(file, p, uid_index)) return r;
  kovamxf_shrink_wbuffer_start_int(cursor, 20, __func__, 1);
  return 20;
}

int32_t kovamxf_add_local_tag_inc(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const kovamxf_ul_entry_t* entry,
                                  const void* value, uint64_t available, int use_primer) {
  if (!file || !cursor || !cursor->data || !entry || !value) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  if (entry->length <= 0) {
    kovamxf_log(0, "%s: can not handle length %ld", __func__, long(entry->length));
    return KOVAMXF_ERR_INVALID;
  }
  if (available > cursor->remaining) available = cursor->remaining;
  int32_t total = kovamxf_add_local_tag_header(file, cursor->data, entry, 0, uint32_t(entry->length),
                                               uint32_t(available > UINT32_MAX ? UINT32_MAX : available), use_primer);
  if (total < 0) return total;
  if (int32_t r = kovamxf_write_item(cursor->data + 4, entry, value)) return r;
  kovamxf_shrink_wbuffer_start_int(cursor, uint64_t(total), __func__, 1);
  return total;
}

int32_t kovamxf_write_generic_structure(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor,
                                        const kovamxf_ul_entry_t* set, int32_t uid_index, const void* argument) {
  if (!file || !cursor || !cursor->data || !set) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  if (cursor->remaining < 16) return no_room(__func__, 1, 16, 0, cursor->remaining);
  if (cursor->remaining < 20) return no_room(__func__, 2, 4, 16, cursor->remaining);
  // The set is built on a copy, and the caller's cursor is moved once everything has succeeded.
  // Bytes of a failed set may remain in the buffer, but the next write starts over them.
  kovamxf_wbuffer_t at = *cursor;
  uint8_t* start = at.data;
  kovamxf_add_ul_key(at.data, set);
  // Leaves room for the key and a 4-byte length; the length is not known until the writer has run
  // and is filled in below.
  kovamxf_shrink_wbuffer_start_int(&at, 20, __func__, 3);
  if (uid_index != kNoUid) {
    int32_t r = kovamxf_add_instuid_tag_inc(file, &at, at.remaining, uid_index);
    if (r < 0) return r;
  }
  if (set_writer_t writer = set_writer_of(set)) {
    int32_t r = writer(file, &at, argument);
    if (r < 0) return r;
  }
  uint64_t total = uint64_t(at.data - start);
  uint8_t field = 4;
  // The stored length excludes the 20 bytes of key and length: a set holding nothing but its
  // instance UID totals 40 and stores 20. field keeps the length at the 4 bytes reserved above.
  if (int32_t r = kovamxf_write_ber_length(start + 16, total - 20, &field)) return r;
  *cursor = at;
  return int32_t(total);
}

int32_t kovamxf_write_primer_pack(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  // primer points into the buffer the pack was first written to. On a later header write the
  // cursor is just moved over the pack, so it must stand at the same place in the same buffer
  // again; the constant body_pack_size in front of it keeps the distance equal.
  if (file->primer) {
    // Tags never change during the life of a file: the pack stays in place.
    uint64_t size = 28 + 18 * uint64_t(be32(file->primer));
    if (int32_t r = kovamxf_shrink_wbuffer_start_int(cursor, size, __func__, 1)) return r;
    return int32_t(size);
  }
  PrimerBuilder list;
  list.add(kBaseEntries);
  switch (file->cp_config.video_container) {
    case KOVAMXF_VIDEO_MPEG: list.add(kMpegEntries); break;
    case KOVAMXF_VIDEO_KOVARAW:
      if (file->write_state & KOVAMXF_WRITE_RAW_MAPPING)
        list.add(kRawMappedEntries);
      else
        list.add(kRawEntries);
      break;
    default: list.add(kProResEntries); break;
  }
  if (file->metadata_scheme == 0) list.add(kMakerEntries);
  if (file->cp_config.video_container != KOVAMXF_VIDEO_MPEG) list.add(kLutEntries);
  if (file->metadata_scheme == 2 || file->cp_config.metadata_mode == 1) {
    list.add(kRdd18Entries);
    // An unmapped raw descriptor references the RDD 18 essence sub-descriptor too.
    if (file->cp_config.video_container == KOVAMXF_VIDEO_KOVARAW && !(file->write_state & KOVAMXF_WRITE_RAW_MAPPING))
      list.ids.push_back(KOVAMXF_UL_SUB_DESCRIPTORS);
  }
  // Inherited entries whose UL this primer does not hold yet.
  std::vector<const uint8_t*> inherited;
  uint64_t inherited_length = 0;
  if (const uint8_t* old = history_primer(file, &inherited_length)) {
    uint64_t count = be32(old);
    // Two limits hold the loop: the count the old primer states and the bytes it really has. With
    // 100 bytes the fifth entry ends at 98 and is read; a sixth would end at 116 and is not.
    for (uint64_t i = 0; i < count && 8 + 18 * (i + 1) <= inherited_length; ++i) {
      const uint8_t* element = old + 8 + 18 * i;
      bool known = false;
      for (kovamxf_ul_id id : list.ids) known = known || std::memcmp(kovamxf_ul(id)->key, element + 2, 16) == 0;
      // Compares keys, not tags, from byte 2 of the 18-byte element; this second loop drops keys
      // that the old primer lists twice.
      for (const uint8_t* other : inherited) known = known || std::memcmp(other + 2, element + 2, 16) == 0;
      if (!known) inherited.push_back(element);
    }
  }
  // 28 is the 16-byte key, the 4-byte length, the count and the element size; an entry takes 2
  // bytes of tag and 16 of key. 100 entries make 1828 bytes.
  uint64_t size = 28 + 18 * uint64_t(list.ids.size() + inherited.size());
  if (size > cursor->remaining) return no_room(__func__, 1, size, 0, cursor->remaining);
  uint8_t* start = cursor->data;
  uint8_t* p = kovamxf_add_ul_key(start, kovamxf_ul(KOVAMXF_UL_PRIMER_PACK));
  uint8_t field = 4;
  kovamxf_write_ber_length(p, size - 20, &field);
  p = put_be(put_be(p + 4, list.ids.size() + inherited.size(), 4), 18, 4);
  uint16_t next = kFirstDynamicTag;
  for (kovamxf_ul_id id : list.ids) {
    const kovamxf_ul_entry_t* entry = kovamxf_ul(id);
    uint16_t tag = Kova::loadBig16(entry->tag);
    // The dynamic block is tested first: whatever tag its dictionary entry holds, it gets the
    // fixed one and takes no number from next.
    if (id == KOVAMXF_UL_DYNAMIC_BLOCK) {
      tag = kDynamicBlockTag;
    } else if (!static_tag(entry->tag)) {
      if (next > kLastDynamicTag) kovamxf_log(0, "%s: too many local tags for primer pack", __func__);
      tag = next++;
    }
    p = put_be(p, tag, 2);
    std::memcpy(p, entry->key, 16);
    p += 16;
  }
  for (const uint8_t* element : inherited) {
    // An inherited entry with a dynamic tag gets a new number, as its old one may already belong
    // to an entry above. Sets carried over with the old number would no longer match this primer.
    uint16_t tag = static_tag(element) ? Kova::loadBig16(element) : next++;
    p = put_be(p, tag, 2);
    std::memcpy(p, element + 2, 16);
    p += 16;
  }
  // The stored pointer skips key and length and so begins with the entry count, which the early
  // return above reads back.
  file->primer = start + 20;
  file->primer_length = size - 20;
  kovamxf_shrink_wbuffer_start_int(cursor, size, __func__, 2);
  return int32_t(size);
}

int32_t kovamxf_write_essence_descriptor_common(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor,
                                                uint32_t linked_track, const uint32_t* sample_rate,
                                                const kovamxf_ul_entry_t* container) {
  if (!file || !cursor || !sample_rate || !container) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* start = cursor->data;
  if (int32_t r = put_item(file, cursor, KOVAMXF_UL_LINKED_TRACK_ID, &linked_track); r < 0) return r;
  if (int32_t r = put_item(file, cursor, KOVAMXF_UL_SAMPLE_RATE, sample_rate); r < 0) return r;
  if (int32_t r = put_item(file, cursor, KOVAMXF_UL_ESSENCE_CONTAINER, container->key); r < 0) return r;
  return int32_t(cursor->data - start);
}

int32_t kovamxf_write_picture_essence_descriptor_common(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor,
                                                        uint32_t linked_track) {
  if (!file || !cursor) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* start = cursor->data;
  int32_t r = kovamxf_write_essence_descriptor_common(file, cursor, linked_track, file->edit_rate,
                                                      file->picture_container);
  if (r < 0) return r;
  const uint32_t zero = 0;
  // The table holds addresses, so what each one points to must have the width its dictionary entry
  // states. The two second-field offsets are written as zero.
  struct {
    kovamxf_ul_id id;
    const void* value;
  } items[] = {
      {KOVAMXF_UL_STORED_WIDTH, &file->stored_width},     {KOVAMXF_UL_STORED_HEIGHT, &file->stored_height},
      {KOVAMXF_UL_STORED_F2_OFFSET, &zero},                {KOVAMXF_UL_SAMPLED_WIDTH, &file->sampled_width},
      {KOVAMXF_UL_SAMPLED_HEIGHT, &file->sampled_height},  {KOVAMXF_UL_SAMPLED_X_OFFSET, &file->sampled_x},
      {KOVAMXF_UL_SAMPLED_Y_OFFSET, &file->sampled_y},     {KOVAMXF_UL_DISPLAY_HEIGHT, &file->display_height},
      {KOVAMXF_UL_DISPLAY_WIDTH, &file->display_width},    {KOVAMXF_UL_DISPLAY_X_OFFSET, &file->display_x},
      {KOVAMXF_UL_DISPLAY_Y_OFFSET, &file->display_y},     {KOVAMXF_UL_DISPLAY_F2_OFFSET, &zero},
      {KOVAMXF_UL_ASPECT_RATIO, file->aspect_ratio},       {KOVAMXF_UL_IMAGE_START_OFFSET, &file->cp_config.picture_lead},
      {KOVAMXF_UL_IMAGE_END_OFFSET, &file->cp_config.picture_tail},
  };
  for (const auto& item : items)
    if (int32_t w = put_item(file, cursor, item.id, item.value); w < 0) return w;
  return int32_t(cursor->data - start);
}

int32_t kovamxf_write_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  if (kind != 2 && kind != 4) {
    kovamxf_log(0, "%s: called with unknown type 0x%02x", __func__, unsigned(kind));
    return KOVAMXF_ERR_PARAM;
  }
  // Kind 2 goes to the start of the file, kind 4 to the current write position.
  uint64_t offset = kind == 2 ? 0 : file->write_position;
  kovamxf_wbuffer_t at = *cursor;
  uint8_t* start = at.data;
  // Written with zero sizes to reserve the space; the real sizes are known at the end, when the
  // pack is written again over this one.
  if (int32_t r = header_pack(file, &at, kind, offset, 0, 0); r < 0) return r;
  int32_t r = kovamxf_write_primer_pack(file, &at);
  if (r < 0) return r;
  if ((r = put_filler(&at, rounded64(uint64_t(at.data - start), file->kag, 20) - uint64_t(at.data - start), __func__)))
    return r;
  if ((r = write_set(file, &at, kovamxf_ul(KOVAMXF_UL_PREFACE)->key, kPrefaceIndex, nullptr)) < 0) return r;
  // The inherited sets are remapped after the primer has assigned its tags and before the first of
  // them go out. The second call, with true, follows behind the package trees.
  if ((r = remap_inherited(file)) < 0 || (r = write_inherited(file, &at, false)) < 0) return r;
  if ((r = write_set(file, &at, kovamxf_ul(KOVAMXF_UL_IDENTIFICATION_SET)->key,
                     int32_t(kovamxf_get_identification_uid_index(file)), nullptr)) < 0)
    return r;
  if ((r = write_set(file, &at, kovamxf_ul(KOVAMXF_UL_CONTENT_STORAGE_SET)->key, kContentStorageIndex, nullptr)) < 0)
    return r;
  if ((r = write_set(file, &at, kovamxf_ul(KOVAMXF_UL_ESSENCE_CONTAINER_DATA_SET)->key, kEssenceContainerDataIndex,
                     nullptr)) < 0)
    return r;
  // Restarted on each write right behind the index of this generation, so the numbering does not
  // go on from an earlier header.
  file->next_uid_index = kovamxf_get_this_generation_uid_index(file) + 1;
  if ((r = kovamxf_write_material_package_tree(file, &at)) < 0) return r;
  if ((r = kovamxf_write_source_package_tree(file, &at)) < 0) return r;
  if ((r = write_inherited(file, &at, true)) < 0) return r;

  uint64_t region_start = uint64_t(at.data - start);
  uint64_t region = static_md_layout(file, uint32_t(region_start));
  uint64_t index_bytes = 0;
  uint64_t end = 0;
  if (kind == 2 && file->index_mode == kovamxf_write_index_mode::raw_in_header) {
    uint64_t closed = rounded64(region_start + region, file->kag, 20);
    file->static_region_start = uint32_t(region_start);
    file->static_region_size = uint32_t(closed - region_start);
    // The check has to come first: with closed beyond the buffer, the remaining size of the index
    // cursor would wrap to a huge number.
    if (closed > cursor->remaining) return no_room(__func__, 3, closed, region_start, cursor->remaining);
    kovamxf_wbuffer_t index{start + closed, cursor->remaining - closed};
    if ((r = write_index_segment(file, &index)) < 0) return r;
    uint64_t after = closed + uint64_t(r);
    // Chosen so that a body partition pack placed right behind ends on the frame alignment. With
    // offset 0, a pack of 512, an alignment of 4096 and after at 10000, 10512 is rounded up to
    // 12288 and end becomes 11776.
    end = rounded64(offset + after + file->body_pack_size, file->cp_config.frame_alignment, 20) - offset -
          file->body_pack_size;
    if ((r = put_filler(&index, end - after, __func__))) return r;
    index_bytes = end - closed;
  } else {
    // For kind 4 the index is not written here and is not part of end; just its size, rounded to
    // the KAG, is worked out for the partition pack.
    if (kind == 4 && (file->write_state & KOVAMXF_WRITE_FOOTER_INDEX)) {
      int64_t expanded = expanded_index_size(file);
      if (expanded < 0) return int32_t(expanded);
      index_bytes = expanded ? rounded64(uint64_t(expanded), file->kag, 20) : 0;
    }
    end = rounded64(offset + region_start + region + file->body_pack_size, file->cp_config.frame_alignment, 20) -
          offset - file->body_pack_size;
    file->static_region_start = uint32_t(region_start);
    file->static_region_size = uint32_t(end - region_start);
  }
  if (end > cursor->remaining) return no_room(__func__, 4, end, region_start, cursor->remaining);
  if ((r = kovamxf_update_clip_md_sizes(file)) < 0) return r;
  kovamxf_wbuffer_t head{start, cursor->remaining};
  // For kind 2 the index lies inside end and is taken off: with end 11776 and index_bytes 3584 the
  // header ends at 8192, and less a 512-byte pack, 7680 goes into the partition pack.
  uint64_t header_end = (kind == 2 && index_bytes) ? end - index_bytes : end;
  if ((r = header_pack(file, &head, kind, offset, header_end - file->body_pack_size, index_bytes)) < 0) return r;
  // The caller's cursor moves only now, so on any error above it still points to the start, though
  // file fields such as primer may already be set.
  kovamxf_shrink_wbuffer_start_int(cursor, end, __func__, 5);
  return int32_t(end);
}
