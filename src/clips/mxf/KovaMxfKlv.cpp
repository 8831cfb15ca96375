// KLV packets, BER lengths, masked key comparison, the primer pack, local sets
// and the searches that choose among instances and metadata generations.
#include <cinttypes>
#include <cstring>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace kovamxf_detail {

// A packet is a 16-byte key, a BER length and the value, so fewer than 17 bytes cannot be judged.
// Failures are kept apart: KOVAMXF_ERR_NO_MATCH when the key or length field is cut off,
// KOVAMXF_ERR_NO_SPACE when the value runs past available, and the error of kovamxf_parse_length
// for a malformed length. The outputs are filled on KOVAMXF_ERR_NO_SPACE too, which lets walk_sets
// log how far the packet claims to reach.
int32_t klv_size(const uint8_t* p, uint64_t available, uint64_t* size, uint64_t* value_length, uint8_t* ber_size) {
  if (available < 17) return KOVAMXF_ERR_NO_MATCH;
  uint8_t first = p[16];
  // A first byte of 0x83 announces three more length bytes, so 20 bytes must be present before
  // kovamxf_parse_length reads them; it has no bounds check of its own.
  uint8_t n = first < 0x80 ? 0 : uint8_t(first & 0x7f);
  if (available < 17u + n) return KOVAMXF_ERR_NO_MATCH;
  uint64_t length = 0;
  uint8_t used = 0;
  int32_t result = kovamxf_parse_length(p + 16, &length, &used);
  if (result) return result;
  uint64_t head = 16 + used;
  // After the test above head is at most available, so the subtraction cannot wrap. A BER length
  // has at most 7 value bytes here, so head + length fits in 64 bits even for a value that is cut
  // off.
  if (length > available - head) {
    if (value_length) *value_length = length;
    if (ber_size) *ber_size = used;
    *size = head + length;
    return KOVAMXF_ERR_NO_SPACE;
  }
  *size = head + length;
  if (value_length) *value_length = length;
  if (ber_size) *ber_size = used;
  return 0;
}

// The sixth key byte tells how wide the item lengths inside the set are. Width 0 stands for BER,
// the same convention kovamxf_parse_length uses. For example 0x53 gives 2-byte lengths, and 0x80
// or above is refused.
int32_t set_length_size(const uint8_t* key, uint8_t* length_size) {
  uint8_t kind = key[5];
  if (kind < 0x20) *length_size = 0;
  else if (kind < 0x40) *length_size = 1;
  else if (kind < 0x60) *length_size = 2;
  else if (kind < 0x80) *length_size = 4;
  else return KOVAMXF_ERR_INVALID;
  return 0;
}

// A batch starts with a 4-byte count and a 4-byte element size, both big-endian. The product is
// formed in 64 bits so a huge count cannot wrap past the test. With 16-byte elements and a value
// of 40 bytes, a count of 2 passes (32 <= 32) and 3 fails. Bytes left after the elements are
// tolerated, and count is untouched on failure.
bool batch(kovamxf_region_t value, uint32_t element_size, uint32_t* count) {
  if (value.length < 8 || be32(value.data + 4) != element_size) return false;
  uint64_t n = be32(value.data);
  if (n * element_size > value.length - 8) return false;
  *count = uint32_t(n);
  return true;
}

}  // namespace kovamxf_detail

int32_t kovamxf_find_item(kovamxf_file_t* file, kovamxf_region_t set, kovamxf_ul_id id, kovamxf_region_t* value,
                          uint8_t length_size) {
  // The search writes the width it found back through this pointer, so it gets a local copy that
  // the caller never sees.
  uint8_t size = length_size;
  return kovamxf_find_local_tag_via_key(file, value, set, kovamxf_ul(id), &size, 1);
}

// Returns 0 for a match, so callers test == 0. Bits cleared in the mask are ignored on both sides.
// A mismatch in the first four bytes gives KOVAMXF_ERR_NO_KEY and a later one
// KOVAMXF_ERR_NO_MATCH; kovamxf_get_local_tag depends on the difference, going on after the second
// but passing the first up.
int32_t kovamxf_check_key(const uint8_t* candidate, const kovamxf_ul_entry_t* entry) {
  if (!candidate || !entry) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  for (int i = 0; i < 4; ++i)
    if ((candidate[i] & entry->mask[i]) != (entry->key[i] & entry->mask[i])) {
      kovamxf_log(6, "%s: mismatch in SMPTE header", __func__);
      return KOVAMXF_ERR_NO_KEY;
    }
  for (int i = 4; i < 16; ++i)
    if ((candidate[i] & entry->mask[i]) != (entry->key[i] & entry->mask[i])) {
      kovamxf_log(6, "%s: key does not match", __func__);
      return KOVAMXF_ERR_NO_MATCH;
    }
  return 0;
}

// length_size is both input and output. A non-zero value asks for a big-endian number of that many
// bytes; 0 asks for BER decoding and receives the bytes consumed. The bytes 83 01 02 03 give
// length 0x010203 and size 4, while 45 gives 0x45 and size 1. The caller must have checked that
// the bytes are readable.
int32_t kovamxf_parse_length(const uint8_t* pointer, uint64_t* length, uint8_t* length_size) {
  if (!pointer || !length || !length_size) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t size = *length_size;
  if (size > 8) return KOVAMXF_ERR_RANGE;
  uint64_t value = 0;
  if (size) {
    for (uint8_t i = 0; i < size; ++i) value = value << 8 | pointer[i];
    *length = value;
    return 0;
  }
  if (pointer[0] < 0x80) {
    *length = pointer[0];
    *length_size = 1;
    return 0;
  }
  uint8_t n = pointer[0] & 0x7f;
  // 0x80 carries no length, and more than 7 bytes is refused, which keeps lengths below 2^56 and
  // sums with offsets free of overflow.
  if (n < 1 || n > 7) return KOVAMXF_ERR_INVALID;
  for (uint8_t i = 1; i <= n; ++i) value = value << 8 | pointer[i];
  *length = value;
  *length_size = uint8_t(n + 1);
  return 0;
}

// Steps from packet to packet and stops at the first key that matches. The key is tested before
// the length, so a hit says nothing about whether the value fits; kovamxf_find_section_with_len
// checks that.
int32_t kovamxf_find_section(kovamxf_file_t* file, uint8_t** packet, kovamxf_region_t region,
                             const kovamxf_ul_entry_t* entry) {
  if (!packet || !entry || (!region.data && region.length)) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  (void)file;
  uint64_t at = 0;
  // at never passes region.length, because klv_size returns 0 only for a packet that fits in the
  // rest, so the unsigned difference does not wrap.
  while (region.length - at >= 17) {
    uint8_t* p = region.data + at;
    if (kovamxf_check_key(p, entry) == 0) {
      *packet = p;
      return 0;
    }
    uint64_t size = 0;
    int32_t result = klv_size(p, region.length - at, &size, nullptr, nullptr);
    // A malformed length leaves no way to find the next packet and is reported. A packet that is
    // merely cut off counts as the end of the range.
    if (result == KOVAMXF_ERR_INVALID) return result;
    if (result) {
      kovamxf_log(4, "%s: reached end of search range", __func__);
      return KOVAMXF_ERR_NO_MATCH;
    }
    at += size;
  }
  return KOVAMXF_ERR_NO_MATCH;
}

int32_t kovamxf_find_section_with_len(kovamxf_file_t* file, kovamxf_region_t* value, uint8_t* length_size,
                                      kovamxf_region_t region, const kovamxf_ul_entry_t* entry) {
  if (!value || !length_size) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* packet = nullptr;
  int32_t result = kovamxf_find_section(file, &packet, region, entry);
  if (result) return result;
  uint64_t size = 0, length = 0;
  uint8_t ber = 0;
  result = klv_size(packet, region.length - uint64_t(packet - region.data), &size, &length, &ber);
  // The key was found, so a truncated packet is damage. Turning both codes into
  // KOVAMXF_ERR_INVALID keeps KOVAMXF_ERR_NO_MATCH for a key that is absent.
  if (result == KOVAMXF_ERR_NO_SPACE || result == KOVAMXF_ERR_NO_MATCH) return KOVAMXF_ERR_INVALID;
  if (result) return result;
  value->data = packet + 16 + ber;
  value->length = length;
  *length_size = ber;
  return 0;
}

// Walks items made of a 2-byte tag, a length and a value. On success item points at the tag, with
// its length not yet checked; kovamxf_find_local_tag_via_key does that. A single stray byte at the
// end of the set is ignored.
int32_t kovamxf_find_local_tag(kovamxf_file_t* file, uint8_t** item, kovamxf_region_t set_value,
                               const uint8_t* tag, uint8_t length_size) {
  (void)file;
  if (!item || !tag || (!set_value.data && set_value.length)) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (length_size > 8) return KOVAMXF_ERR_RANGE;
  uint64_t at = 0;
  while (set_value.length - at >= 2) {
    uint8_t* p = set_value.data + at;
    if (p[0] == tag[0] && p[1] == tag[1]) {
      kovamxf_log(4, "%s: found tag %02x %02x", __func__, tag[0], tag[1]);
      *item = p;
      return 0;
    }
    uint64_t remaining = set_value.length - at - 2;
    // Set anew for each item, since in BER mode kovamxf_parse_length overwrites the 0 with the
    // size of this item's length field.
    uint8_t width = length_size;
    // The length field itself must lie inside the set.
    uint64_t field = width ? width : (remaining ? (p[2] < 0x80 ? 1 : 1 + (p[2] & 0x7f)) : 1);
    if (field > remaining) {
      kovamxf_log(0, "%s: found invalid local tag length %" PRIu64 ", remaining %" PRIu64, __func__, field,
                  remaining);
      return KOVAMXF_ERR_INVALID;
    }
    uint64_t length = 0;
    int32_t result = kovamxf_parse_length(p + 2, &length, &width);
    if (result) return result;
    if (length > remaining - width) {
      kovamxf_log(0, "%s: found invalid local tag length %" PRIu64 ", remaining %" PRIu64, __func__, length,
                  remaining - width);
      return KOVAMXF_ERR_INVALID;
    }
    // With 2-byte lengths, an item holding a 16-byte UID moves the position by 2 + 2 + 16 = 20.
    at += 2 + width + length;
  }
  return KOVAMXF_ERR_NO_MATCH;
}

// Yields the tag a file uses for a key. The entry's static tag is the default and stays in force
// without a primer or when the primer does not list the key. The result points into the entry or
// the primer and is valid only as long as they are.
int32_t kovamxf_get_local_tag(kovamxf_file_t* file, const uint8_t** tag, const kovamxf_ul_entry_t* entry,
                              int use_primer) {
  if (!file || !tag || !entry) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  *tag = entry->tag;
  if (!use_primer || !file->primer) return 0;
  kovamxf_region_t primer{const_cast<uint8_t*>(file->primer), file->primer_length};
  if (primer.length < 8 || be32(primer.data + 4) != 18) {
    kovamxf_log(0, "%s detected wrong primer pack element length %u", __func__,
                primer.length >= 8 ? be32(primer.data + 4) : 0u);
    return KOVAMXF_ERR_INVALID;
  }
  uint64_t count = be32(primer.data);
  // Elements are 18 bytes, a 2-byte tag and a 16-byte key. A count larger than the pack can hold
  // is cut down to the elements present instead of failing.
  if (count * 18 > primer.length - 8) count = (primer.length - 8) / 18;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* element = primer.data + 8 + 18 * i;
    int32_t result = kovamxf_check_key(element + 2, entry);
    if (result == 0) {
      *tag = element;
      return 0;
    }
    if (result != KOVAMXF_ERR_NO_MATCH) return result;
  }
  return 0;
}

// Resolves the key to a tag, finds the item and checks its length field and value against the set.
// length_size gives the width to use, 0 for BER, and returns the width found. value points into
// the set and is written only on success.
int32_t kovamxf_find_local_tag_via_key(kovamxf_file_t* file, kovamxf_region_t* value, kovamxf_region_t set_value,
                                       const kovamxf_ul_entry_t* entry, uint8_t* length_size, int use_primer) {
  if (!file || !value || !entry || !length_size || !set_value.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  const uint8_t* tag = nullptr;
  int32_t result = kovamxf_get_local_tag(file, &tag, entry, use_primer);
  if (result) return result;
  uint8_t* item = nullptr;
  result = kovamxf_find_local_tag(file, &item, set_value, tag, *length_size);
  if (result) return result;
  // The item found must lie inside the set, its length field and value too.
  uint64_t remaining = set_value.length - uint64_t(item - set_value.data) - 2;
  uint8_t width = *length_size;
  uint64_t field = width ? width : (remaining ? (item[2] < 0x80 ? 1 : 1 + (item[2] & 0x7f)) : 1);
  uint64_t length = 0;
  if (field <= remaining) result = kovamxf_parse_length(item + 2, &length, &width);
  // When the length field does not fit it was not parsed, so result is still 0 and the first half
  // of the test must catch the case.
  if (field > remaining || (result == 0 && length > remaining - width)) {
    kovamxf_log(0, "%s: found invalid local tag length %" PRIu64 ", remaining %" PRIu64, __func__, length, remaining);
    return KOVAMXF_ERR_INVALID;
  }
  if (result) return result;
  value->data = item + 2 + width;
  value->length = length;
  *length_size = width;
  return 0;
}

int32_t kovamxf_find_primer_pack(kovamxf_file_t* file) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_region_t value{};
  uint8_t ber = 0;
  int32_t result = kovamxf_find_section_with_len(file, &value, &ber, file->header, kovamxf_ul(KOVAMXF_UL_PRIMER_PACK));
  if (result) {
    kovamxf_log(2, "%s: primer pack error", __func__);
    return result;
  }
  // The primer is a view into the header bytes, so it lasts only as long as that buffer. After a
  // failed search the previous primer stays set.
  file->primer = value.data;
  file->primer_length = value.length;
  return 0;
}

// The reverse of kovamxf_get_local_tag: from a tag to its key. Elements longer than 18 bytes are
// accepted and stepped over by their stated size. Two elements of 18 bytes need a pack of at least
// 8 + 36 = 44 bytes.
int32_t kovamxf_find_tag_in_primerpack(const uint8_t** ul, const uint8_t* tag, const uint8_t* primer_value,
                                       uint64_t primer_length) {
  if (!ul || !tag || !primer_value) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (primer_length < 8) return KOVAMXF_ERR_INVALID;
  uint64_t count = be32(primer_value);
  uint64_t size = be32(primer_value + 4);
  if (count == 0) return KOVAMXF_ERR_NO_MATCH;
  if (size < 18 || count * size > primer_length - 8) return KOVAMXF_ERR_INVALID;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* element = primer_value + 8 + size * i;
    if (element[0] == tag[0] && element[1] == tag[1]) {
      *ul = element + 2;
      return 0;
    }
  }
  return KOVAMXF_ERR_NO_MATCH;
}

// Rewrites the tags of a set in place, from the numbering of a source primer to that of the file.
// Tags keep their 2 bytes, so lengths and positions do not change. An error part way leaves the
// items before it already rewritten.
int32_t kovamxf_remap_local_tags(kovamxf_file_t* file, kovamxf_region_t set_value, const uint8_t* source_primer,
                                 uint64_t source_primer_length, uint8_t length_size) {
  if (!file || !source_primer || !set_value.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t at = 0;
  while (set_value.length - at >= 2) {
    uint8_t* item = set_value.data + at;
    const uint8_t* ul = nullptr;
    int32_t result = kovamxf_find_tag_in_primerpack(&ul, item, source_primer, source_primer_length);
    if (result) return result;
    kovamxf_ul_entry_t entry{};
    std::memcpy(entry.key, ul, 16);
    // A full mask demands an exact key. The zero tag is the default, so an item whose key the
    // file's primer does not list becomes 00 00.
    std::memset(entry.mask, 0xff, 16);
    entry.tag[0] = entry.tag[1] = 0;
    const uint8_t* tag = nullptr;
    result = kovamxf_get_local_tag(file, &tag, &entry, 1);
    if (result) return result;
    uint8_t new_tag[2] = {tag[0], tag[1]};
    item[0] = new_tag[0];
    item[1] = new_tag[1];
    uint64_t remaining = set_value.length - at - 2;
    uint8_t width = length_size;
    uint64_t field = width ? width : (remaining ? (item[2] < 0x80 ? 1 : 1 + (item[2] & 0x7f)) : 1);
    if (field > remaining) return KOVAMXF_ERR_INVALID;
    uint64_t length = 0;
    result = kovamxf_parse_length(item + 2, &length, &width);
    if (result) return result;
    if (length > remaining - width) return KOVAMXF_ERR_INVALID;
    at += 2 + width + length;
  }
  return 0;
}

int32_t kovamxf_get_number_of_identifications(kovamxf_file_t* file, uint32_t* count) {
  if (!file || !count || !file->header.data || !file->identifications) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  kovamxf_region_t value{const_cast<uint8_t*>(file->identifications), file->identifications_length};
  if (!batch(value, 16, count)) {
    kovamxf_log(0, "%s detected wrong identification length %u", __func__,
                value.length >= 8 ? be32(value.data + 4) : 0u);
    return KOVAMXF_ERR_INVALID;
  }
  return 0;
}

int32_t kovamxf_set_active_generation_index(kovamxf_file_t* file, int32_t index) {
  uint32_t count = 0;
  int32_t result = kovamxf_get_number_of_identifications(file, &count);
  if (result) return result;
  // -1 is resolved now: with three identifications it stores 2. Other negative values are stored
  // unchanged and mean the last identification at the time of each lookup.
  if (index == -1) {
    file->active_generation = int32_t(count) - 1;
    return 0;
  }
  if (index >= 0 && uint32_t(index) >= count) return KOVAMXF_ERR_RANGE;
  file->active_generation = index;
  return 0;
}

namespace {

// Walks the sets matching an entry in a region; for each gives its value
// region and item length width. The visitor returns 1 to stop with success,
// 0 to go on, negative to fail.
template <typename Visitor>
int32_t walk_sets(kovamxf_file_t* file, kovamxf_region_t region, const kovamxf_ul_entry_t* entry,
                  const char* function, Visitor visit) {
  uint64_t at = 0;
  while (at < region.length) {
    kovamxf_region_t rest{region.data + at, region.length - at};
    uint8_t* packet = nullptr;
    int32_t result = kovamxf_find_section(file, &packet, rest, entry);
    if (result) return result;
    uint64_t size = 0, length = 0;
    uint8_t ber = 0;
    result = klv_size(packet, rest.length - uint64_t(packet - rest.data), &size, &length, &ber);
    // The value runs past the region. size was filled in all the same, so the log can show the end
    // the packet claims.
    if (result == KOVAMXF_ERR_NO_SPACE) {
      uint64_t consumed = uint64_t(packet - region.data) + size;
      kovamxf_log(0, "%s: length error, %" PRIu64 " > %" PRIu64, function, consumed, region.length);
      return KOVAMXF_ERR_INVALID;
    }
    if (result) return result == KOVAMXF_ERR_NO_MATCH ? KOVAMXF_ERR_INVALID : result;
    // The width comes from the key as it stands in the file, because a masked entry can match keys
    // that differ in this byte.
    uint8_t width = 0;
    if (set_length_size(packet, &width)) return KOVAMXF_ERR_INVALID;
    kovamxf_region_t value{packet + 16 + ber, length};
    int32_t verdict = visit(value, ber, width);
    if (verdict < 0) return verdict;
    if (verdict > 0) return 0;
    at = uint64_t(packet - region.data) + size;
  }
  return KOVAMXF_ERR_NO_MATCH;
}

// The generation and instance searches: a set whose item `id` holds one of
// the wanted UIDs, else the last set without that item.
int32_t find_set_by_uid(kovamxf_file_t* file, kovamxf_region_t* value, uint8_t* length_size, kovamxf_region_t region,
                        const kovamxf_ul_entry_t* entry, kovamxf_ul_id id, uint32_t count, const uint8_t* uids,
                        const char* function) {
  if (region.length == 0) return KOVAMXF_ERR_NO_MATCH;
  bool have_fallback = false;
  kovamxf_region_t fallback{};
  uint8_t fallback_ber = 0;
  int32_t result = walk_sets(file, region, entry, function, [&](kovamxf_region_t set, uint8_t ber, uint8_t width) {
    kovamxf_region_t item{};
    int32_t found = kovamxf_find_item(file, set, id, &item, width);
    // A set without the item is only a candidate. A later exact match still wins, and a later
    // candidate replaces this one.
    if (found == KOVAMXF_ERR_NO_MATCH) {
      have_fallback = true;
      fallback = set;
      fallback_ber = ber;
      return 0;
    }
    if (found) {
      kovamxf_log(0, "%s: parse error within section", function);
      return found;
    }
    // An item too short for a UID is neither a match nor a fallback, as the set does have the
    // item.
    if (item.length < 16) return 0;
    for (uint32_t i = 0; i < count; ++i)
      if (std::memcmp(item.data, uids + 16 * i, 16) == 0) {
        *value = set;
        *length_size = ber;
        return 1;
      }
    return 0;
  });
  // Passes on both a match and a real error, so a damaged set later in the region hides an earlier
  // fallback. Only a walk that ran to its end may use it.
  if (result != KOVAMXF_ERR_NO_MATCH) return result;
  if (!have_fallback) return KOVAMXF_ERR_NO_MATCH;
  *value = fallback;
  *length_size = fallback_ber;
  return 0;
}

}  // namespace

// Goes from an index to an instance UID in the identification batch, from there to the set with
// that UID, and from the set to its generation UID. The result points into the header and is not a
// copy.
int32_t kovamxf_find_generation_uid_by_index(kovamxf_file_t* file, const uint8_t** generation_uid,
                                             kovamxf_region_t* identification, int32_t index) {
  if (!file || !generation_uid || !file->header.data || !file->identifications) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint32_t count = 0;
  kovamxf_region_t ids{const_cast<uint8_t*>(file->identifications), file->identifications_length};
  if (!batch(ids, 16, &count)) {
    kovamxf_log(0, "%s detected wrong identification length %u", __func__, ids.length >= 8 ? be32(ids.data + 4) : 0u);
    return KOVAMXF_ERR_INVALID;
  }
  // A negative index means the last entry. With an empty batch it stays -1 and is refused by the
  // range test.
  if (index < 0) index = int32_t(count) - 1;
  if (index < 0 || uint32_t(index) >= count) {
    kovamxf_log(0, "%s index requested %ld, count %u", __func__, long(index), count);
    return KOVAMXF_ERR_RANGE;
  }
  const uint8_t* wanted = ids.data + 8 + 16 * uint32_t(index);
  kovamxf_region_t set{};
  int32_t result = walk_sets(file, file->header, kovamxf_ul(KOVAMXF_UL_IDENTIFICATION_SET), __func__,
                             [&](kovamxf_region_t value, uint8_t, uint8_t width) {
                               kovamxf_region_t uid{};
                               int32_t found = kovamxf_find_item(file, value, KOVAMXF_UL_INSTANCE_UID, &uid, width);
                               // An identification set without an instance UID ends the search
                               // instead of being skipped.
                               if (found == KOVAMXF_ERR_NO_MATCH) {
                                 kovamxf_log(2, "%s: no instance UID in identification set", __func__);
                                 return found;
                               }
                               if (found) return found;
                               if (uid.length >= 16 && std::memcmp(uid.data, wanted, 16) == 0) {
                                 set = value;
                                 return 1;
                               }
                               return 0;
                             });
  if (result) {
    kovamxf_log(2, "%s: identification set error", __func__);
    return result;
  }
  if (identification) *identification = set;
  kovamxf_region_t uid{};
  result = kovamxf_find_item(file, set, KOVAMXF_UL_THIS_GENERATION_UID, &uid);
  if (result == 0 && uid.length < 16) result = KOVAMXF_ERR_INVALID;
  if (result) {
    kovamxf_log(2, "%s: no this generation uid in identification set", __func__);
    return result;
  }
  *generation_uid = uid.data;
  return 0;
}

// A set that carries no generation UID is accepted when none names the wanted generation.
int32_t kovamxf_find_section_of_generation_with_len(kovamxf_file_t* file, kovamxf_region_t* value,
                                                    uint8_t* length_size, kovamxf_region_t region,
                                                    const kovamxf_ul_entry_t* entry, const uint8_t* generation_uid) {
  if (!file || !value || !length_size || !entry || !generation_uid || !region.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  return find_set_by_uid(file, value, length_size, region, entry, KOVAMXF_UL_GENERATION_UID, 1, generation_uid,
                         __func__);
}

// The active index is looked up in the header on each call, so a change through
// kovamxf_set_active_generation_index takes effect at once.
int32_t kovamxf_find_section_of_active_generation_with_len(kovamxf_file_t* file, kovamxf_region_t* value,
                                                           uint8_t* length_size, kovamxf_region_t region,
                                                           const kovamxf_ul_entry_t* entry) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  const uint8_t* uid = nullptr;
  int32_t result = kovamxf_find_generation_uid_by_index(file, &uid, nullptr, file->active_generation);
  if (result) return result;
  return kovamxf_find_section_of_generation_with_len(file, value, length_size, region, entry, uid);
}

// instance_uids holds count UIDs of 16 bytes back to back. The first set in file order that
// matches any of them wins, whatever the order of the list.
int32_t kovamxf_find_section_of_instance_with_len(kovamxf_file_t* file, kovamxf_region_t* value,
                                                  uint8_t* length_size, kovamxf_region_t region,
                                                  const kovamxf_ul_entry_t* entry, uint32_t count,
                                                  const uint8_t* instance_uids) {
  if (!file || !value || !length_size || !entry || !instance_uids || !region.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  return find_set_by_uid(file, value, length_size, region, entry, KOVAMXF_UL_INSTANCE_UID, count, instance_uids,
                         __func__);
}
