// Metadata generations of an earlier file taken over by a clip being
// written: its Identification sets, its maker metadata sets and the primer
// pack their local tags come from.
#include <cinttypes>
#include <cstring>
#include <new>

#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// The history vector starts with one entry of this size per generation: the 16-byte instance UID,
// then offset and length of the identification set at bytes 16 and 20, and those of the colour
// processing set at 24 and 28. The bytes from 32 on stay zero. The primer pack and the copied sets
// follow the entries, and set offsets count from the start of the vector.
constexpr uint32_t kHistoryEntrySize = 52;

// Entry fields are kept in the machine's own byte order, unlike the big-endian file data read with
// be32. The memcpy also allows unaligned pointers.
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Appends a whole set (key, four-byte length, value) to the history.
void append_set(std::vector<uint8_t>& out, const uint8_t* key, kovamxf_region_t value, uint32_t* offset,
                uint32_t* length) {
  *offset = uint32_t(out.size());
  *length = uint32_t(20 + value.length);
  // These inserts may move the vector, so a pointer into `out` taken before the call must not be
  // used after it. That is why the caller gets an offset. A value of 100 bytes gives a set length
  // of 120.
  out.insert(out.end(), key, key + 16);
  uint8_t ber[4];
  // Asks for a four-byte length field whatever the value's size, which gives the fixed 20-byte
  // head that remap_inherited skips.
  uint8_t field = 4;
  kovamxf_write_ber_length(ber, value.length, &field);
  out.insert(out.end(), ber, ber + 4);
  out.insert(out.end(), value.data, value.data + value.length);
}

// Hands the code back so that a failure path can clear the history and return in one statement.
int32_t drop(kovamxf_builder_t* builder, int32_t code) {
  builder->history.clear();
  builder->history_generations = 0;
  builder->history_primer_size = 0;
  return code;
}

}  // namespace

namespace kovamxf_detail {

uint32_t history_generations(const kovamxf_file_t* file) { return file->history_generations; }

// There is no range check: the generation must be below history_generations.
const uint8_t* history_entry(const kovamxf_file_t* file, uint32_t generation) {
  return file->history.data() + size_t(generation) * kHistoryEntrySize;
}

const uint8_t* history_primer(const kovamxf_file_t* file, uint64_t* length) {
  *length = file->history_primer_size;
  // With three generations the primer starts at byte 156, right behind the entries.
  return file->history_primer_size ? file->history.data() + size_t(file->history_generations) * kHistoryEntrySize : nullptr;
}

// Translates the local tags of the copied sets in place. The history_remapped flag makes a later
// call return at once, because tags already translated must not go through the old primer again.
int32_t remap_inherited(kovamxf_file_t* file) {
  if (!file->history_generations || file->history_remapped) return 0;
  uint64_t primer_length = 0;
  const uint8_t* primer = history_primer(file, &primer_length);
  if (!primer) return 0;
  for (uint32_t g = 0; g < file->history_generations; ++g) {
    const uint8_t* e = history_entry(file, g);
    struct {
      uint32_t offset, length;
      uint8_t width;
    } sets[2] = {{get32(e + 16), get32(e + 20), 2}, {get32(e + 24), get32(e + 28), 0}};
    for (const auto& set : sets) {
      // A generation without a colour processing set has length 0 and is skipped here. The sum is
      // taken in 64 bits so that a large offset cannot wrap past the check.
      if (set.length < 20 || uint64_t(set.offset) + set.length > file->history.size()) continue;
      kovamxf_region_t value{file->history.data() + set.offset + 20, set.length - 20};
      if (int32_t r = kovamxf_remap_local_tags(file, value, primer, primer_length, set.width)) return r;
    }
  }
  file->history_remapped = true;
  return 0;
}

// Copies one kind of set from the generations in order and returns the bytes written, or an error
// code. The sets already carry key and length, so no head is built here.
int32_t write_inherited(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, bool static_md) {
  uint8_t* start = cursor->data;
  for (uint32_t g = 0; g < file->history_generations; ++g) {
    const uint8_t* e = history_entry(file, g);
    uint32_t offset = get32(e + (static_md ? 24 : 16)), length = get32(e + (static_md ? 28 : 20));
    if (length == 0) continue;
    if (length > cursor->remaining) {
      kovamxf_log(0, static_md ? "%s: old generation md does not fit!" : "%s: old generation id does not fit!",
                  static_md ? "kovamxf_write_old_generation_static_md" : "kovamxf_write_header");
      return KOVAMXF_ERR_NO_SPACE;
    }
    std::memcpy(cursor->data, file->history.data() + offset, length);
    kovamxf_shrink_wbuffer_start_int(cursor, length, "kovamxf_write_header", 6);
  }
  return int32_t(cursor->data - start);
}

}  // namespace kovamxf_detail

int32_t kovamxfb_adopt_metadata_history(kovamxf_builder_t* builder, kovamxf_file_t* read) {
  if (!builder || !read) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint32_t n = 0;
  if (int32_t r = kovamxf_get_number_of_identifications(read, &n)) return r;
  // Clears before the test for zero, so that a source without identifications also removes a
  // history adopted earlier.
  drop(builder, 0);
  if (n == 0) return 0;
  uint32_t primer_size = 0;
  if (read->primer) {
    if (read->primer_length < 8 || be32(read->primer + 4) != 18) {
      kovamxf_log(0, "%s detected wrong primer pack element length %lu", __func__,
                  static_cast<unsigned long>(read->primer_length >= 8 ? be32(read->primer + 4) : 0));
      return KOVAMXF_ERR_INVALID;
    }
    uint64_t count = be32(read->primer);
    // Dividing the room instead of multiplying the count keeps the check exact. A primer of 10
    // entries takes 10 * 18 + 8 = 188 bytes.
    if (count > (read->primer_length - 8) / 18) return KOVAMXF_ERR_INVALID;
    primer_size = uint32_t(count * 18 + 8);
  }
  std::vector<uint8_t>& out = builder->history;
  try {
    // The entries are zeroed up front, so a set that is not found later reads as length 0.
    out.assign(size_t(n) * kHistoryEntrySize, 0);
    if (primer_size) out.insert(out.end(), read->primer, read->primer + primer_size);
    for (uint32_t g = 0; g < n; ++g) {
      const uint8_t* generation_uid = nullptr;
      kovamxf_region_t identification{};
      if (int32_t r = kovamxf_find_generation_uid_by_index(read, &generation_uid, &identification, int32_t(g)))
        return drop(builder, r);
      if (identification.length == 0) {
        kovamxf_log(0, "%s: identification set [%lu] has zero length!", __func__, static_cast<unsigned long>(g));
        return drop(builder, KOVAMXF_ERR_INVALID);
      }
      kovamxf_region_t uid{};
      int32_t found = kovamxf_find_item(read, identification, KOVAMXF_UL_INSTANCE_UID, &uid);
      if (found || uid.length < 16) {
        kovamxf_log(0, "%s: no or invalid instance uid in identification set", __func__);
        return drop(builder, found ? found : KOVAMXF_ERR_INVALID);
      }
      uint8_t* e = out.data() + size_t(g) * kHistoryEntrySize;
      std::memcpy(e, uid.data, 16);
      uint32_t offset = 0, length = 0;
      append_set(out, kovamxf_ul(KOVAMXF_UL_IDENTIFICATION_SET)->key, identification, &offset, &length);
      // The append may have moved the vector, so the entry is located again before it is written.
      e = out.data() + size_t(g) * kHistoryEntrySize;
      put32(e + 16, offset);
      put32(e + 20, length);
      kovamxf_region_t colour{};
      uint8_t width = 0;
      int32_t r = kovamxf_find_section_of_generation_with_len(read, &colour, &width, read->header,
                                                              kovamxf_ul(KOVAMXF_UL_COLOUR_PROCESSING_SET),
                                                              generation_uid);
      if (r == 0) {
        kovamxf_log(4, "%s: found metadata generation[%lu] of length %lu", __func__, static_cast<unsigned long>(g),
                    static_cast<unsigned long>(colour.length));
        append_set(out, kovamxf_ul(KOVAMXF_UL_COLOUR_PROCESSING_SET)->key, colour, &offset, &length);
        e = out.data() + size_t(g) * kHistoryEntrySize;
        put32(e + 24, offset);
        put32(e + 28, length);
      } else {
        // A missing colour processing set is no error: the generation keeps its identification,
        // and its second length stays 0.
        kovamxf_log(4, "%s: no metadata block found for generation[%lu] (res %ld)", __func__,
                    static_cast<unsigned long>(g), long(r));
      }
    }
  } catch (const std::bad_alloc&) {
    kovamxf_log(0, "%s: allocation of metadata history failed!", __func__);
    return drop(builder, KOVAMXF_ERR_INVALID);
  }
  // The counts are set last, so they stay zero until the entries, primer and sets are complete.
  builder->history_generations = n;
  builder->history_primer_size = primer_size;
  return 0;
}
