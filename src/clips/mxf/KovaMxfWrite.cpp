// The small routines every part of the writer rests on: the write cursor and
// its length check, BER lengths, fill items, typed values, local-tag headers,
// sound element headers, UUIDs and the clip UMID.
#include <cinttypes>
#include <cstring>

#include "clips/mxf/KovaMxfDictionary.h"
#include "clips/mxf/KovaMxfFile.h"
#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// A tag that names no local item: the dictionary marks such entries 0xFFFF,
// a primer pack never holds 0x0000.
bool no_tag(const uint8_t* tag) { return (tag[0] == 0 && tag[1] == 0) || (tag[0] == 0xff && tag[1] == 0xff); }

// Writes the tag and the length field only, but checks and returns the size of the whole item,
// value included. A 16-byte value gives 20 with the plain two-byte length and 22 with BER.
int32_t put_tag_header(uint8_t* destination, const uint8_t* tag, int ber, uint32_t value_length, uint64_t available,
                       const char* function) {
  // Summed in 64 bits so that a huge value length cannot wrap around and pass the space check.
  uint64_t total = uint64_t(value_length) + (ber ? 6 : 4);
  if (total > available) {
    kovamxf_log(0, "%s: total length %" PRIu64 " > available length %" PRIu64, function, total, available);
    return KOVAMXF_ERR_NO_SPACE;
  }
  destination[0] = tag[0];
  destination[1] = tag[1];
  if (ber) {
    // A fixed four-byte field, so the header size does not depend on the value; it holds lengths
    // up to 16777215.
    uint8_t field = 4;
    if (int32_t r = kovamxf_write_ber_length(destination + 2, value_length, &field)) return r;
  } else {
    put_be(destination + 2, value_length, 2);
  }
  return int32_t(total);
}

}  // namespace

namespace kovamxf_detail {

// Guards the writer calls against handles opened for reading; the caller's name goes into the log.
int32_t refuse_reader(const kovamxf_file_t* file, const char* function) {
  if (!is_reader(file)) return 0;
  kovamxf_log(0, "%s: file is no write file", function);
  return KOVAMXF_ERR_MODE;
}

}  // namespace kovamxf_detail

// Advances the cursor and shrinks its count by the same amount. A refused length leaves both
// unchanged, and using up exactly what remains is allowed. The caller's name and check number
// serve the log message only.
int32_t kovamxf_shrink_wbuffer_start_int(kovamxf_wbuffer_t* buffer, uint64_t length, const char* caller,
                                         int check) {
  if (!buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (length > buffer->remaining) {
    kovamxf_log(0, "%s@%s:%d: length error: %" PRIu64 " > %" PRIu64, __func__, caller ? caller : "?", check, length,
                buffer->remaining);
    return KOVAMXF_ERR_NO_SPACE;
  }
  buffer->data += length;
  buffer->remaining -= length;
  return 0;
}

int32_t kovamxf_write_ber_length(uint8_t* destination, uint64_t length, uint8_t* field_length) {
  if (!destination || !field_length) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Zero asks for the shortest field and receives the size chosen; any other value fixes the size,
  // which callers use where the header must have a known length.
  if (*field_length == 0) {
    *field_length = uint8_t(kovamxf_minimum_ber_field_length(length));
    if (*field_length == 0) return KOVAMXF_ERR_RANGE;
  }
  uint32_t field = *field_length;
  uint64_t largest = 127;
  if (field >= 2) {
    // The long form starts with the number of length bytes that follow: a field of 4 starts with
    // 0x83 and holds up to 2^24 - 1.
    destination[0] = uint8_t(0x80 | ((field - 1) & 0x7f));
    // From 9 bytes on the shift would be 64 or more, which C++ leaves undefined, hence the
    // separate maximum.
    largest = field >= 9 ? UINT64_MAX : (uint64_t(1) << (8 * (field - 1))) - 1;
  }
  if (length > largest) {
    kovamxf_log(0, "%s: invalid length %llu", __func__, static_cast<unsigned long long>(length));
    return KOVAMXF_ERR_RANGE;
  }
  switch (field) {
    case 1: destination[0] = uint8_t(length); return 0;
    case 2:
    case 4:
    case 5:
    // Length 300 in a four-byte field becomes 83 00 01 2C. A three-byte field is refused below
    // although it would be valid BER.
    case 8: put_be(destination + 1, length, field - 1); return 0;
    default: kovamxf_log(0, "%s: invalid field length %u", __func__, field); return KOVAMXF_ERR_RANGE;
  }
}

// The length is that of the fill bytes behind the header, not of the whole item: with a four-byte
// field, a fill item of 100 bytes takes length 80. Returns the header bytes written; the fill
// bytes themselves are left to the caller.
int32_t kovamxf_write_filler_header(uint8_t* destination, uint64_t length, uint8_t* field_length) {
  if (!destination || !field_length) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  std::memcpy(destination, kovamxf_ul(KOVAMXF_UL_FILL)->key, 16);
  if (int32_t r = kovamxf_write_ber_length(destination + 16, length, field_length)) return r;
  return 16 + *field_length;
}

// Writes the bare value, without tag or length. The dictionary entry alone decides how many bytes
// are read from the source and in which order they are stored, so the source must hold at least
// that many.
int32_t kovamxf_write_item(uint8_t* destination, const kovamxf_ul_entry_t* entry, const void* source) {
  if (!destination || !entry || !source) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Values come in host order from the caller's variables.
  switch (entry->length) {
    case 1: destination[0] = *static_cast<const uint8_t*>(source); return 0;
    case 2: {
      uint16_t v;
      // Copied instead of dereferenced, as the source need not be aligned for its type.
      std::memcpy(&v, source, 2);
      put_be(destination, v, 2);
      return 0;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, source, 4);
      put_be(destination, v, 4);
      return 0;
    }
    case 8:
      // Two separate 32-bit numbers: on a little-endian host, swapping all eight bytes as one
      // would exchange numerator and denominator.
      if (entry->type & KOVAMXF_TYPE_RATIONAL) {
        uint32_t v[2];
        std::memcpy(v, source, 8);
        put_be(destination, v[0], 4);
        put_be(destination + 4, v[1], 4);
      } else if (entry->type & KOVAMXF_TYPE_TIMESTAMP) {
        // Timestamps are already a byte sequence in file order, as kovamxf_unixtime_to_timestamp
        // builds them.
        std::memcpy(destination, source, 8);
      } else {
        uint64_t v;
        std::memcpy(&v, source, 8);
        put_be(destination, v, 8);
      }
      return 0;
    case 16:
    // Byte strings such as keys and UMIDs have no host order to convert.
    case 32: std::memcpy(destination, source, size_t(entry->length)); return 0;
    default:
      kovamxf_log(0, "%s: can not handle length %ld", __func__, long(entry->length));
      return KOVAMXF_ERR_INVALID;
  }
}

// Returns the position behind the key for chaining; with a null entry the position does not move.
uint8_t* kovamxf_add_ul_key(uint8_t* destination, const kovamxf_ul_entry_t* entry) {
  if (!entry) {
    kovamxf_log(0, "%s: internal error: no key", __func__);
    return destination;
  }
  if (!destination) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return destination;
  }
  std::memcpy(destination, entry->key, 16);
  return destination + 16;
}

int32_t kovamxf_add_local_tag_header_data(uint8_t* destination, const kovamxf_ul_entry_t* entry, int ber,
                                          uint32_t value_length, uint64_t available) {
  if (!destination || !entry) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // This variant takes the tag straight from the dictionary and needs no file; entries without a
  // fixed tag must go through kovamxf_add_local_tag_header.
  if (no_tag(entry->tag)) {
    kovamxf_log(0, "%s: invalid tag %02x.%02x", __func__, entry->tag[0], entry->tag[1]);
    return KOVAMXF_ERR_INVALID;
  }
  return put_tag_header(destination, entry->tag, ber, value_length, available, __func__);
}

int32_t kovamxf_add_local_tag_header(kovamxf_file_t* file, uint8_t* destination, const kovamxf_ul_entry_t* entry,
                                     int ber, uint32_t value_length, uint32_t available, int use_primer) {
  if (!file || !destination || !entry) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  const uint8_t* tag = nullptr;
  // The tag is looked up for this file, so it may differ from the one in the dictionary entry.
  if (int32_t r = kovamxf_get_local_tag(file, &tag, entry, use_primer)) return r;
  // The lookup can succeed and still give a tag that stands for none; writing it would produce an
  // item no reader could resolve.
  if (no_tag(tag)) {
    kovamxf_log(0, "%s: no local tag for key \"%s\" found", __func__, entry->name);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  return put_tag_header(destination, tag, ber, value_length, available, __func__);
}

int32_t kovamxf_write_audio_wrapper(kovamxf_file_t* file, int32_t* header_length, uint8_t* destination,
                                    uint8_t channel, uint64_t sample_bytes) {
  if (!file || !header_length || !destination) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Channels count from 0, so with 4 channels the last valid index is 3, and a clip without sound
  // refuses every index.
  if (channel >= file->channels) {
    kovamxf_log(0, "%s: channel index %u too big (%lu)", __func__, unsigned(channel),
                static_cast<unsigned long>(file->channels));
    return KOVAMXF_ERR_RANGE;
  }
  std::memcpy(destination, kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT)->key, 16);
  // The key carries the number of sound elements and the index of this one: channel 2 of 4 puts 04
  // in byte 13 and 02 in byte 15.
  destination[13] = uint8_t(file->channels);
  destination[15] = channel;
  *header_length = 20;
  // A fixed four-byte length behind the 16-byte key makes the header 20 bytes for any channel and
  // sample count.
  uint8_t field = 4;
  return kovamxf_write_ber_length(destination + 16, sample_bytes, &field);
}

// Has no return code: for a reader, or without a callback, the 16 bytes stay as the caller left
// them and only the log tells.
void kovamxf_get_uuid(kovamxf_file_t* file, uint8_t* uuid) {
  if (!file || !uuid) {
    kovamxf_log(0, "%s: Called with 0 pointer", __func__);
    return;
  }
  if (refuse_reader(file, __func__)) return;
  if (!file->callbacks.get_uuid) {
    kovamxf_log(0, "%s: no uuid callback set", __func__);
    return;
  }
  file->callbacks.get_uuid(uuid);
}

// Copies the clip's 32-byte UMID as it stands. There is no reader check here, so it serves both
// kinds of handle.
int32_t kovamxf_write_umid(const kovamxf_file_t* file, uint8_t* destination) {
  if (!file || !destination) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  std::memcpy(destination, file->umid, 32);
  return 0;
}
