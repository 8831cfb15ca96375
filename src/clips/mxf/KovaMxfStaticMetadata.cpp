// The static metadata region of a clip being written: the maker's clip
// items and the XML document, rewritable in place until the final header.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

constexpr uint32_t kMakerTypes = 8;  // types 0-7
constexpr uint32_t kXmlType = 8;
// 20 bytes of key and length, 6 of item header and 16 of UID.
constexpr uint32_t kSetHead = 42;  // key, length, Generation UID item
// Six bytes are the item's own tag and length. The other nine allow for a fill item in front: six
// for its header and up to three of padding.
constexpr uint32_t kItemRoom = 15;  // tag, length and alignment per item
// Kept free behind the items, so the closing fill item always fits.
constexpr uint32_t kSlack = 20;
// Indexed by metadata type, so the order must follow the type numbers; kovamxf_put_clip_lut relies
// on the four LUT entries being types 3 to 6.
constexpr kovamxf_ul_id kItemIds[kMakerTypes] = {KOVAMXF_UL_CAMERA_HEADER,   KOVAMXF_UL_VIDEO_PARAMETERS_V2,
                                                 KOVAMXF_UL_LUT_DESIGN_DATA, KOVAMXF_UL_LUT3D_0,
                                                 KOVAMXF_UL_LUT3D_1,         KOVAMXF_UL_LUT3D_2,
                                                 KOVAMXF_UL_LUT3D_3,         KOVAMXF_UL_LOOK_FILE_INFORMATION};

// The RDD 18 scheme: the clip's items 9-12 in the extended metadata set
// behind the framework, the picture track's items 13-16 in the essence
// sub-descriptor. Items 9, 10 and 11 are local items with two-byte
// lengths; item 11 starts with the identifier of its acquisition set.
constexpr uint32_t kClipFirst = 9, kTrackFirst = 13;
constexpr uint32_t kFrameworkRoom = 128;  // framework set, metadata set head
constexpr uint32_t kSubDescriptorRoom = 60;
// Two bytes of tag, two of length and the 16-byte label.
constexpr uint32_t kUdamIdentifier = 20;
constexpr uint16_t kUdamIdentifierTag = 0xE000;
// Indexed by position 0 to 2 within a group of four. Position 3 has no entry because its value is
// written without an item header.
constexpr kovamxf_ul_id kRdd18Ids[3] = {KOVAMXF_UL_RDD18_CAMERA_UNIT, KOVAMXF_UL_RDD18_LENS_UNIT,
                                        KOVAMXF_UL_USER_ACQUISITION};

// One entry per metadata type. Zero plans no room for the type, and kovamxf_put_clip_metadata then
// refuses any non-empty value for it.
const uint32_t* reserves(const kovamxf_file_t* file) { return file->cp_config.metadata_reserves; }

// Bytes in front of the value of an RDD 18 item of the given position (0-3).
uint32_t rdd18_header(uint32_t position) { return position == 3 ? 0 : position == 2 ? 4 + kUdamIdentifier : 4; }

// Sums the worst case over both groups of four. With a reserve of 100 for type 9 alone this is 188
// + 104 + 20 = 312.
uint32_t rdd18_room(const kovamxf_file_t* file) {
  uint32_t sum = kFrameworkRoom + kSubDescriptorRoom;
  for (uint32_t t = kClipFirst; t < kClipFirst + 8; ++t)
    if (reserves(file)[t]) sum += reserves(file)[t] + rdd18_header((t - kClipFirst) % 4);
  return sum + kSlack;
}

uint32_t maker_room(const kovamxf_file_t* file) {
  uint32_t sum = 0;
  for (uint32_t t = 0; t < kMakerTypes; ++t)
    if (reserves(file)[t]) sum += reserves(file)[t] + kItemRoom;
  // Without any reserve no set is planned, so its head and the slack are dropped too. A single
  // reserve of 100 needs 115 + 42 + 20 = 177.
  return sum ? sum + kSetHead + kSlack : 0;
}

bool scheme_accepts(uint32_t scheme, uint32_t type) {
  switch (scheme) {
    case 0: return type < kMakerTypes;
    case 1: return type == kXmlType;
    default: return type >= 9 && type <= 16;
  }
}

// A local item header with a four-byte BER length, through the primer.
int32_t item_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, uint32_t length) {
  // The callee takes a 32-bit size; a bare cast would turn exactly 4 GiB of space into 0.
  uint64_t available = cursor->remaining > UINT32_MAX ? UINT32_MAX : cursor->remaining;
  int32_t total = kovamxf_add_local_tag_header(file, cursor->data, kovamxf_ul(id), 1, length, uint32_t(available), 1);
  if (total < 0) return total;
  // Moves past tag and length only; writing the value and advancing over it is left to the caller.
  kovamxf_shrink_wbuffer_start_int(cursor, 6, "kovamxf_update_amd_header", 1);
  return 0;
}

// The colour processing set with every non-empty item, each value on a
// four-byte boundary of the file.
int32_t write_maker_set(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  // Kept because the set's length is known only after the last item and is written back at start +
  // 16.
  uint8_t* start = cursor->data;
  if (cursor->remaining < kSetHead) return KOVAMXF_ERR_NO_SPACE;
  kovamxf_add_ul_key(start, kovamxf_ul(KOVAMXF_UL_COLOUR_PROCESSING_SET));
  kovamxf_shrink_wbuffer_start_int(cursor, 20, __func__, 1);
  if (int32_t r = item_header(file, cursor, KOVAMXF_UL_GENERATION_UID, 16)) return r;
  if (int32_t r = kovamxf_write_uid(file, cursor->data, int32_t(kovamxf_get_this_generation_uid_index(file)))) return r;
  kovamxf_shrink_wbuffer_start_int(cursor, 16, __func__, 2);
  for (uint32_t t = 0; t < kMakerTypes; ++t) {
    const std::vector<uint8_t>& value = file->md_values[t];
    if (value.empty()) continue;
    // Offsets count from the start of the header buffer, so the alignment follows the position in
    // the header and not the memory address.
    uint32_t offset = uint32_t(cursor->data - file->header.data);
    uint32_t value_start = rounded32(offset + 6, 4, 6);
    uint32_t header = value_start - offset;
    // The gap in front of the item is itself a fill item and needs 6 bytes for its header, so
    // header is either 6 or at least 12. A header of 15 splits into 6 for the fill header, 3 of
    // fill and 6 for the item.
    if (header > 6) {
      if (int32_t r = item_header(file, cursor, KOVAMXF_UL_FILL, header - 12)) return r;
      if (int32_t r = kovamxf_shrink_wbuffer_start_int(cursor, header - 12, __func__, 3)) return r;
    }
    if (int32_t r = item_header(file, cursor, kItemIds[t], uint32_t(value.size()))) return r;
    if (value.size() > cursor->remaining) return KOVAMXF_ERR_NO_SPACE;
    std::memcpy(cursor->data, value.data(), value.size());
    // The value lies at offset + header, so the recorded header includes any fill in front of the
    // item.
    file->md[t] = {offset, header, uint32_t(value.size())};
    kovamxf_shrink_wbuffer_start_int(cursor, value.size(), __func__, 4);
  }
  // The length leaves out the 20 bytes of key and length. A single 100-byte value with a 6-byte
  // header gives 42 + 106 - 20 = 128.
  uint8_t field = 4;
  return kovamxf_write_ber_length(start + 16, uint64_t(cursor->data - start) - 20, &field);
}

// The framework of this generation, the clip's metadata set it references
// and the picture track's essence sub-descriptor.
int32_t write_rdd18_sets(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  track_description_t framework;
  // Must be the index under which the extended metadata set is written below, or the framework
  // refers to some other set.
  framework.reference = file->framework_index + 1;
  if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_RDD18_FRAMEWORK_SET)->key,
                            int32_t(file->framework_index), &framework);
      r < 0)
    return r;
  // Passed by address, the form in which write_rdd18_items reads the first type of its group.
  const uint32_t clip = kClipFirst, track = kTrackFirst;
  if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_RDD18_EXTENDED_SET)->key,
                            int32_t(file->framework_index + 1), &clip);
      r < 0)
    return r;
  int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_RDD18_EXTENDED_SUBDESCRIPTOR)->key,
                        int32_t(file->subdescriptor_index), &track);
  return r < 0 ? r : 0;
}

// A put that fails leaves the earlier value in place.
int32_t put_value(kovamxf_file_t* file, uint32_t type, std::vector<uint8_t> value) {
  // The earlier value is moved out, not copied, and is held until the rewrite has succeeded.
  std::vector<uint8_t> earlier = std::move(file->md_values[type]);
  file->md_values[type] = std::move(value);
  if (file->static_region_size == 0) return 0;  // laid out with the first header
  int32_t r = kovamxf_update_clip_md_sizes(file);
  if (r < 0) {
    file->md_values[type] = std::move(earlier);
    // The failed attempt may have overwritten part of the region, so it is built again from the
    // restored values. The caller still gets the first error.
    kovamxf_update_clip_md_sizes(file);
  }
  return r;
}

// Records arrive in host byte order and possibly unaligned, so fields are copied out instead of
// being read through a cast pointer; put_be then stores them big-endian.
uint16_t host16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t host32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Runs before a record is parsed, since the callers read its length fields ahead of the checks in
// kovamxf_put_clip_metadata.
int32_t writable(kovamxf_file_t* file, const void* record, const char* function) {
  if (!file || !record) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return KOVAMXF_ERR_PARAM;
  }
  return refuse_reader(file, function);
}

}  // namespace

namespace kovamxf_detail {

// Writes the generation UID and up to four items from the first type on, the clip's group if
// argument is null. Returns the bytes written or a negative error.
int32_t write_rdd18_items(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  uint32_t first = argument ? *static_cast<const uint32_t*>(argument) : kClipFirst;
  uint8_t* start = cursor->data;
  uint8_t generation[16];
  if (int32_t r = kovamxf_write_uid(file, generation, int32_t(kovamxf_get_this_generation_uid_index(file)))) return r;
  if (int32_t r = put_item(file, cursor, KOVAMXF_UL_GENERATION_UID, generation); r < 0) return r;
  for (uint32_t position = 0; position < 4; ++position) {
    uint32_t type = first + position;
    const std::vector<uint8_t>& value = file->md_values[type];
    if (value.empty()) continue;
    uint32_t offset = uint32_t(cursor->data - file->header.data);
    uint32_t header = rdd18_header(position);
    // Checked for header and value together before either is written, because the copy below has
    // no bound of its own.
    if (uint64_t(header) + value.size() > cursor->remaining) return KOVAMXF_ERR_NO_SPACE;
    if (position < 3) {
      uint64_t available = std::min<uint64_t>(cursor->remaining, UINT32_MAX);
      // The local length leaves out its own tag and length but counts the identifier: 100 bytes of
      // item 11 give 100 + 24 - 4 = 120.
      uint32_t length = uint32_t(value.size()) + header - 4;
      int32_t r = kovamxf_add_local_tag_header(file, cursor->data, kovamxf_ul(kRdd18Ids[position]), 0, length,
                                               uint32_t(available), 1);
      if (r < 0) return r;
    }
    if (position == 2) {
      // The identifier is a nested item at the start of item 11's value, which is why the caller's
      // bytes begin 24 bytes in and not 4.
      uint8_t* p = put_be(put_be(cursor->data + 4, kUdamIdentifierTag, 2), 16, 2);
      std::memcpy(p, kovamxf_ul(KOVAMXF_UL_STATIC_ACQUISITION_LABEL)->key, 16);
    }
    std::memcpy(cursor->data + header, value.data(), value.size());
    file->md[type] = {offset, header, uint32_t(value.size())};
    kovamxf_shrink_wbuffer_start_int(cursor, header + value.size(), "kovamxf_update_amd_header", 5);
  }
  return int32_t(cursor->data - start);
}

// Gives the bytes to plan for the region, from the reserves and not from the values present, so
// later puts fit without moving what follows.
uint32_t static_md_layout(kovamxf_file_t* file, uint32_t start) {
  if (file->metadata_scheme == 2) return rdd18_room(file);
  uint32_t size = file->metadata_scheme == 0 ? maker_room(file) : 0;
  if (file->metadata_scheme == 1 && reserves(file)[kXmlType]) {
    // This offset is that of the XML value itself, 20 bytes behind its key. With start 1000 and a
    // reserve of 500 it is 1020 and the size 540, whose last 20 bytes are for the closing filler.
    file->md[kXmlType].offset = start + size + 20;
    size += 20 + reserves(file)[kXmlType] + 20;
  }
  return size;
}

}  // namespace kovamxf_detail

// Rebuilds the whole region from md_values on every call, so its size stays fixed while sets grow
// or shrink and filler takes up the difference.
int32_t kovamxf_update_clip_md_sizes(kovamxf_file_t* file) {
  if (!file || !file->header.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t start = file->static_region_start, size = file->static_region_size;
  if (start + size > file->header.length) return KOVAMXF_ERR_NO_SPACE;
  // The cursor covers the region alone, so the space checks of the writers stop at its end and not
  // at the end of the header.
  kovamxf_wbuffer_t cursor{file->header.data + start, size};
  bool any = false;
  for (uint32_t t = 0; t < kMakerTypes; ++t) any = any || !file->md_values[t].empty();
  // With no maker value present no set is written, and the region becomes filler throughout.
  if (file->metadata_scheme == 0 && any)
    if (int32_t r = write_maker_set(file, &cursor); r < 0) return r;
  // These sets are written even when all items are empty; only the items themselves are skipped.
  if (file->metadata_scheme == 2)
    if (int32_t r = write_rdd18_sets(file, &cursor); r < 0) return r;
  if (file->metadata_scheme == 1 && reserves(file)[kXmlType]) {
    uint64_t at = uint64_t(cursor.data - file->header.data);
    uint64_t xml = file->md[kXmlType].offset;
    // Fills up to the key, whose place was fixed by static_md_layout; nothing is left to fill when
    // the cursor already stands there.
    if (int32_t r = put_filler(&cursor, xml - 20 - at, __func__)) return r;
    uint32_t reserve = reserves(file)[kXmlType];
    if (20 + uint64_t(reserve) > cursor.remaining) return KOVAMXF_ERR_NO_SPACE;
    std::memcpy(cursor.data, kovamxf_ul(KOVAMXF_UL_STATIC_XML)->key, 16);
    uint8_t field = 4;
    // The length states the full reserve and not the document's size, so a longer document can
    // replace this one in place.
    kovamxf_write_ber_length(cursor.data + 16, reserve, &field);
    const std::vector<uint8_t>& value = file->md_values[kXmlType];
    // Clearing first removes the tail of a longer earlier document and leaves zeros behind the
    // current one.
    std::memset(cursor.data + 20, 0, reserve);
    std::memcpy(cursor.data + 20, value.data(), value.size());
    file->md[kXmlType].header = 20;
    // The true document size is kept here, since the length in the file shows only the reserve.
    file->md[kXmlType].size = uint32_t(value.size());
    kovamxf_shrink_wbuffer_start_int(&cursor, 20 + uint64_t(reserve), __func__, 1);
  }
  return put_filler(&cursor, cursor.remaining, __func__);
}

int32_t kovamxf_put_clip_metadata(kovamxf_file_t* file, int32_t type, const void* data, uint32_t size) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  // An empty put succeeds without effect: it does not clear an earlier value.
  if (size == 0) return 0;
  if (!data) {
    kovamxf_log(0, "%s: size != 0 but no data given", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (type < 0 || type >= int32_t(KOVAMXF_STATIC_MD_TYPES)) {
    kovamxf_log(0, "%s: invalid type %ld", __func__, long(type));
    return KOVAMXF_ERR_PARAM;
  }
  // The range check above must come first, because type is the index here.
  uint32_t reserve = reserves(file)[type];
  if (size > reserve) {
    kovamxf_log(0, "%s: size %lu for type %u bigger than reserve %lu", __func__, static_cast<unsigned long>(size),
                unsigned(type), static_cast<unsigned long>(reserve));
    return KOVAMXF_ERR_PARAM;
  }
  if (!scheme_accepts(file->metadata_scheme, uint32_t(type))) {
    kovamxf_log(0, "%s: type %u and scheme %u do not match", __func__, unsigned(type), file->metadata_scheme);
    return KOVAMXF_ERR_PARAM;
  }
  // The RDD 18 items are local items with two-byte lengths.
  uint32_t position = uint32_t(type - int32_t(kClipFirst)) % 4;
  // Scheme 2 has passed only types 9 to 16 by now, so position is 0 to 3. Items 9 and 10 may hold
  // 65535 bytes, item 11 only 65515 because its identifier counts as well; position 3 has no local
  // length to overflow.
  if (file->metadata_scheme == 2 && position < 3 && uint64_t(size) + rdd18_header(position) - 4 > 0xFFFF) {
    kovamxf_log(0, "%s: size %lu for type %u too large for a local item", __func__, static_cast<unsigned long>(size),
                unsigned(type));
    return KOVAMXF_ERR_PARAM;
  }
  // The header bytes may still be on their way to the file.
  if (file->write_state & KOVAMXF_WRITE_HEADER_PENDING) return KOVAMXF_ERR_BUSY;
  // Unlike the pending state above, this refusal comes with a log message, as the final header
  // takes no more changes.
  if (file->write_state & KOVAMXF_WRITE_RELEASE_HEADER) {
    kovamxf_log(0, "%s: final header already written", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied, so the caller's buffer need not outlive the call.
  return put_value(file, uint32_t(type), std::vector<uint8_t>(bytes, bytes + size));
}

int32_t kovamxf_put_clip_look_params(kovamxf_file_t* file, const void* record) {
  if (int32_t r = writable(file, record, __func__)) return r;
  const uint8_t* in = static_cast<const uint8_t*>(record);
  // The record is 86 bytes of fixed fields, m bytes of data and two more at the end, so m = 10
  // requires a total of 98.
  uint32_t m = host16(in + 84), total = host32(in);
  if (total != 88 + m) {
    kovamxf_log(0, "%s: size mismatch %lu != %lu", __func__, static_cast<unsigned long>(88 + m),
                static_cast<unsigned long>(total));
    return KOVAMXF_ERR_INVALID;
  }
  // Starting from zeros settles the two closing bytes, which are not taken from the record.
  std::vector<uint8_t> out(total, 0);
  put_be(out.data(), total, 4);
  put_be(out.data() + 4, host16(in + 4), 2);
  put_be(out.data() + 6, host16(in + 6), 2);
  // Nineteen 32-bit fields fill bytes 8 to 83, right up to the length at 84.
  for (uint32_t i = 0; i < 19; ++i) put_be(out.data() + 8 + 4 * i, host32(in + 8 + 4 * i), 4);
  put_be(out.data() + 84, m, 2);
  std::memcpy(out.data() + 86, in + 86, m);
  return kovamxf_put_clip_metadata(file, 1, out.data(), uint32_t(out.size()));
}

int32_t kovamxf_put_clip_lut_design_data(kovamxf_file_t* file, const void* data, uint32_t size) {
  // Stored byte for byte as type 2, so any byte order inside must already be the one wanted in the
  // file.
  return kovamxf_put_clip_metadata(file, 2, data, size);
}

int32_t kovamxf_put_clip_lut(kovamxf_file_t* file, int32_t key, const void* record) {
  if (int32_t r = writable(file, record, __func__)) return r;
  if (key < 0 || key >= 4) {
    kovamxf_log(0, "%s: called with invalid key %d", __func__, int(key));
    return KOVAMXF_ERR_PARAM;
  }
  const uint8_t* in = static_cast<const uint8_t*>(record);
  uint64_t n = host16(in + 24), l = host16(in + 26);
  // Rounds 28 + l up to a multiple of four, where the table begins: l = 5 ends at 33 and gives 36.
  uint64_t data = (l + 31) & ~uint64_t(3);
  // Each of the n * n * n points has three 16-bit values, so n = 33 takes 215622 bytes. The 64-bit
  // operands keep even the largest n from overflowing.
  uint64_t size = data + n * n * n * 6;
  // Tested here as well as in kovamxf_put_clip_metadata, so that an oversized n fails before the
  // buffer is allocated and the table read. It also keeps size within 32 bits for the final call.
  if (size > reserves(file)[3 + key]) {
    kovamxf_log(0, "%s: size %lu for type %u bigger than reserve %lu", "kovamxf_put_clip_metadata",
                static_cast<unsigned long>(size), unsigned(3 + key),
                static_cast<unsigned long>(reserves(file)[3 + key]));
    return KOVAMXF_ERR_PARAM;
  }
  std::vector<uint8_t> out(size, 0);
  // The 32-bit and 16-bit fields are listed apart because each width is swapped as a unit; a wrong
  // width would scramble the bytes.
  for (uint32_t at : {0u, 4u, 12u, 16u, 20u}) put_be(out.data() + at, host32(in + at), 4);
  for (uint32_t at : {8u, 10u, 24u, 26u}) put_be(out.data() + at, host16(in + at), 2);
  std::memcpy(out.data() + 28, in + 28, l);
  // Swaps the table value by value; the padding between the l bytes and the table stays zero.
  for (uint64_t i = 0; i < n * n * n * 3; ++i) put_be(out.data() + data + 2 * i, host16(in + data + 2 * i), 2);
  return kovamxf_put_clip_metadata(file, 3 + key, out.data(), uint32_t(size));
}

int32_t kovamxf_put_clip_look_file_information(kovamxf_file_t* file, const void* record) {
  if (int32_t r = writable(file, record, __func__)) return r;
  const uint8_t* in = static_cast<const uint8_t*>(record);
  uint32_t total = host32(in), name = host16(in + 8), m = host16(in + 74);
  // The name field holds 64 bytes and the design bytes must lie inside the record.
  if (name > 64 || total < 76 + m) {
    kovamxf_log(0, "%s: invalid record (name %u, size %u, design %u)", __func__, name, total, m);
    return KOVAMXF_ERR_INVALID;
  }
  // A total above 76 + m is accepted, and the surplus bytes stay zero instead of being copied from
  // the record.
  std::vector<uint8_t> out(total, 0);
  put_be(out.data(), total, 4);
  put_be(out.data() + 4, host16(in + 4), 2);
  put_be(out.data() + 6, host16(in + 6), 2);
  put_be(out.data() + 8, name, 2);
  // Copies only the stated length, so whatever follows the name in its 64-byte field is written as
  // zeros.
  std::memcpy(out.data() + 10, in + 10, name);
  put_be(out.data() + 74, m, 2);
  std::memcpy(out.data() + 76, in + 76, m);
  return kovamxf_put_clip_metadata(file, 7, out.data(), total);
}

int32_t kovamxf_put_frame_metadata(kovamxf_file_t* file, uint32_t type, const void* data, uint32_t size) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Frame metadata goes into the content package template and not into the static region, so it
  // needs the template to exist already.
  if (!file->cp_template) return KOVAMXF_ERR_NOT_INIT;
  return kovamxf_put_frame_metadata_cp(&file->cp_config, file->cp_template, type, data, size);
}

int32_t kovamxfb_put_frame_metadata(kovamxf_builder_t* builder, uint32_t type, const void* data, uint32_t size) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Here a missing template is created on first use, and a failure returns before
  // builder->cp_template is read.
  if (!(builder->config_bits & KOVAMXFB_TEMPLATE))
    if (int32_t r = kovamxfb_create_cp_template(builder)) return r;
  return kovamxf_put_frame_metadata_cp(&builder->config, builder->cp_template, type, data, size);
}
