// Opening a clip: run-in, partition packs, the random index pack, the choice
// of the partition whose header metadata is used, and its read into memory.
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

constexpr uint32_t kLargestRunIn = 65536;

// Progress notes move from level 4 to level 2 when recovery is allowed; errors in this code use
// level 0.
int note_level(const kovamxf_file_t* file) { return (file->open_flags & KOVAMXF_OPEN_ALLOW_RECOVERY) ? 2 : 4; }

uint64_t round_up(uint64_t value, uint32_t alignment) {
  int64_t v = int64_t(value);
  kovamxf_align_size64(&v, alignment, 0);
  return uint64_t(v);
}

// A partition pack at p: value region and the size of pack plus a directly
// following fill item.
struct PackView {
  const uint8_t* key;
  const uint8_t* value;
  uint64_t length;
  uint64_t pack_size;
  uint64_t with_fill;
  bool fill;
};

// Checks the key at p against entry and measures the pack. The view is filled only once key,
// length and minimum size have passed; on error it is left as the caller set it.
int32_t view_pack(const uint8_t* p, uint64_t available, const kovamxf_ul_entry_t* entry, PackView* view) {
  // 16 key bytes and at least one length byte are needed before anything can be decoded.
  if (available < 17) return KOVAMXF_ERR_NO_KEY;
  int32_t result = kovamxf_check_key(p, entry);
  if (result) return result;
  uint64_t size = 0, length = 0;
  uint8_t ber = 0;
  result = klv_size(p, available, &size, &length, &ber);
  // A pack needs its fixed fields and the essence container batch header.
  if (result || length < 88) return KOVAMXF_ERR_INVALID;
  view->key = p;
  // The value starts after the 16-byte key and the ber bytes that encode its length, so a 4-byte
  // length puts it at p + 20.
  view->value = p + 16 + ber;
  view->length = length;
  view->pack_size = size;
  view->with_fill = size;
  view->fill = false;
  uint64_t fill_size = 0;
  // A fill item's value need not have been read: its length is enough.
  int32_t fill = available - size >= 17 && kovamxf_check_key(p + size, kovamxf_ul(KOVAMXF_UL_FILL)) == 0
                     ? klv_size(p + size, available - size, &fill_size, nullptr, nullptr)
                     : KOVAMXF_ERR_NO_MATCH;
  // KOVAMXF_ERR_NO_SPACE only says that the fill runs past the bytes read, so it still counts. A
  // 124-byte pack with a 388-byte fill gives with_fill 512, while pack_size stays 124.
  if (fill == 0 || fill == KOVAMXF_ERR_NO_SPACE) {
    view->with_fill += fill_size;
    view->fill = true;
  }
  return 0;
}

}  // namespace

// Finds the first partition pack by searching the head of the file and leaves position on it. With
// first set, 11 key bytes are compared and the offset is kept as the run-in; otherwise 4 bytes are
// enough and run_in stays untouched.
int32_t kovamxf_synchronize(kovamxf_file_t* file, int first) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  file->position = 0;
  // The window covers the largest run-in plus 24 bytes for the key behind it, in whole min_io
  // units: 65560 bytes become 69632 with a min_io of 4096.
  uint64_t n = round_up(kLargestRunIn + 24, file->callbacks.min_io);
  if (n > KOVAMXF_SCRATCH_BUFFER_SIZE) {
    kovamxf_log(0, "%s: read amount too large, probably min_io does not fit KOVAMXF_SCRATCH_BUFFER_SIZE", __func__);
    return KOVAMXF_ERR_NO_SPACE;
  }
  if (n > file->scratch_size) {
    kovamxf_log(0, "%s:%d error: read size %" PRIu64 " > buffer size %u", __func__, __LINE__, n, file->scratch_size);
    return KOVAMXF_ERR_INTERNAL;
  }
  int64_t got = kovamxf_file_read(file, &file->scratch, 0, 0, n);
  if (got < 0) return KOVAMXF_ERR_READ;
  const uint8_t* key = kovamxf_ul(KOVAMXF_UL_HEADER_PARTITION_PACK)->key;
  const uint8_t* found = kovamxf_search_bytes(file->scratch.data, uint64_t(got), key, first ? 11 : 4);
  if (!found) return KOVAMXF_ERR_NO_MXF;
  uint64_t offset = uint64_t(found - file->scratch.data);
  file->position = int64_t(offset);
  if (first) file->run_in = offset;
  return 0;
}

// Reads the pack at run_in, so kovamxf_synchronize must have set that first. The numbers are
// big-endian at fixed offsets in the pack's value.
int32_t kovamxf_parse_header_partition_pack(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  int32_t result = read_scratch(file, file->run_in, 512, &data, &available, __func__);
  if (result) return result;
  PackView pack{};
  result = view_pack(data, available, kovamxf_ul(KOVAMXF_UL_HEADER_PARTITION_PACK), &pack);
  if (result) return result;
  file->header_status = pack.key[14];
  file->kag = be32(pack.value + 4);
  file->header_byte_count = be64(pack.value + 32);
  file->index_byte_count = be64(pack.value + 40);
  // These copies are needed because kovamxf_parse_metadata_partition_pack later overwrites kag and
  // both byte counts, perhaps with the footer's values, while the dummy partition is computed from
  // the header's own.
  file->header_kag = file->kag;
  file->header_partition_hbc = file->header_byte_count;
  file->header_partition_ibc = file->index_byte_count;
  // Without a fill item the metadata is taken to start one KAG after the pack: a 124-byte pack
  // with KAG 512 gives 512. With KAG 0 or 1 there is no grid, and the pack size itself is used.
  file->header_pack_skip = uint32_t(pack.fill || file->kag <= 1 ? pack.with_fill : file->kag);
  // Zero means not yet known and makes kovamxf_init_partition_offsets look for the footer from the
  // end of the file.
  file->footer_offset = 0;
  return 0;
}

// Stands in for an unusable footer or index pack. All footer fields and the footer metadata flag
// are cleared, so that kovamxf_read_init_header falls back on the header partition.
int32_t kovamxf_setup_dummy_partitions(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  file->footer_status = 0;
  file->footer_header_byte_count = 0;
  file->footer_offset = 0;
  file->state &= ~KOVAMXF_STATE_FOOTER_METADATA;
  // The first body partition follows the header partition's pack, header
  // metadata and index, all counted from the end of the run-in.
  uint64_t body = file->run_in + file->header_pack_skip + file->header_partition_hbc + file->header_partition_ibc;
  // The table gets exactly one entry: run-in 0, pack skip 512, 15872 bytes of metadata and no
  // index put it at 16384.
  file->partitions.assign(1, body);
  file->state |= KOVAMXF_STATE_DUMMY_PARTITIONS;
  return 0;
}

namespace {

// The missing or damaged footer: dummy partitions when recovery is allowed.
int32_t footer_missing(kovamxf_file_t* file, int32_t code, const char* message, const char* function) {
  // The result of the dummy setup replaces the error code, so with recovery allowed the caller
  // goes on as if the table had been read.
  if (file->open_flags & KOVAMXF_OPEN_ALLOW_RECOVERY) return kovamxf_setup_dummy_partitions(file);
  // A null message selects the general text and raises it to level 0; a given message is logged at
  // level 2. Both texts take the function name.
  kovamxf_log(message ? 2 : 0, message ? message : "%s: recovery needed but not allowed", function);
  return code;
}

// Replaces the partition table and the footer offset from the random index pack at position. Only
// a missing key leads to recovery; a pack that is found but malformed is an error even when
// recovery is allowed.
int32_t read_rip(kovamxf_file_t* file, uint64_t position, const char* function) {
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  // Leaves room for the bytes between the min_io boundary and position, so that an aligned read
  // still fits the scratch buffer. The mask needs min_io to be a power of two, which
  // kovamxf_open_read checks.
  uint64_t wanted = KOVAMXF_SCRATCH_BUFFER_SIZE - (position & (file->callbacks.min_io - 1));
  int32_t result = read_scratch(file, position, wanted, &data, &available, function);
  if (result) {
    kovamxf_log(0, "error during read 2 (%d/%s)", errno, strerror(errno));
    return KOVAMXF_ERR_INVALID;
  }
  if (available < 17 || kovamxf_check_key(data, kovamxf_ul(KOVAMXF_UL_RANDOM_INDEX_PACK)) != 0)
    return footer_missing(file, available < 17 ? KOVAMXF_ERR_NO_KEY : kovamxf_check_key(data, kovamxf_ul(KOVAMXF_UL_RANDOM_INDEX_PACK)),
                          "%s: no random index pack key found - recovery needed but not allowed", function);
  uint64_t size = 0, length = 0;
  uint8_t ber = 0;
  result = klv_size(data, available, &size, &length, &ber);
  // All the requested bytes arrived and the pack still does not fit, so it is larger than the
  // buffer rather than cut off by the end of the file.
  if (result == KOVAMXF_ERR_NO_SPACE && available >= wanted) {
    kovamxf_log(0, "%s: can not handle such large footer partitions", function);
    return KOVAMXF_ERR_INVALID;
  }
  if (result) return KOVAMXF_ERR_INVALID;
  // A RIP lists at least the header and the footer partition, 12 bytes each,
  // then its own overall length.
  if (length < 28 || (length - 4) % 12 != 0) {
    kovamxf_log(0, "%s: invalid random index pack length %" PRIu64, function, length);
    return KOVAMXF_ERR_INVALID;
  }
  // The last four bytes of the pack repeat its whole size, key and length bytes included, which
  // catches a damaged or misplaced pack.
  uint32_t stored = be32(data + size - 4);
  if (stored != size) {
    kovamxf_log(0, "%s: length %" PRIu64 " != %u", function, size, stored);
    return KOVAMXF_ERR_INVALID;
  }
  uint64_t entries = (length - 4) / 12;
  // The length check above guarantees two entries, so the subtraction can not wrap. Length 28
  // gives 2 entries and no body partition, length 40 gives 3 entries and one.
  if (entries - 2 > file->partition_capacity - 1) {
    kovamxf_log(0, "%s: %" PRIu64 " body partitions exceed the table (%u)", function, entries - 2,
                file->partition_capacity - 1);
    return KOVAMXF_ERR_INVALID;
  }
  const uint8_t* entry = data + 16 + ber;
  file->partitions.clear();
  // Each entry is a 4-byte stream number and an 8-byte offset, hence the + 4. The first entry, the
  // header, and the last, the footer, are left out of the table.
  for (uint64_t i = 1; i + 1 < entries; ++i) file->partitions.push_back(be64(entry + 12 * i + 4));
  // The pack's own last entry replaces the offset that led here.
  file->footer_offset = be64(entry + 12 * (entries - 1) + 4);
  kovamxf_log(note_level(file), "%s: done", function);
  return 0;
}

}  // namespace

// Works backwards from the end of the file: the last 12 bytes give the footer offset, the footer
// pack gives its sizes, and these give the place of the random index pack that read_rip loads. A
// footer offset that is already set skips the first stage.
int32_t kovamxf_init_partition_offsets(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  int level = note_level(file);
  if (file->footer_offset == 0) {
    const uint8_t* data = nullptr;
    uint64_t available = 0;
    int32_t result = 0;
    bool known = kovamxf_file_attribs_get(file) == 0 && file->file_size >= 12;
    if (known) {
      // The file ends with the index pack's last entry offset, 8 bytes, and the pack's 4-byte
      // length, so these 12 bytes begin with the footer offset.
      result = read_scratch(file, uint64_t(file->file_size) - 12, 12, &data, &available, __func__);
    } else {
      // Without a known size the read is counted back from the end, in whole min_io units. With a
      // min_io of 4096 the wanted 12 bytes start at 4084 in the buffer.
      uint64_t n = round_up(12, file->callbacks.min_io);
      int64_t got = kovamxf_file_read(file, &file->scratch, 0, -int64_t(n), n);
      result = got < 0 ? int32_t(got) : 0;
      data = file->scratch.data + (n - 12);
      available = got == int64_t(n) ? 12 : 0;
    }
    if (result || available < 12) {
      kovamxf_log(0, "error during (RIP) read (%d/%s)", errno, strerror(errno));
      // This result is positive, and kovamxf_read_init_header stops only on negative ones, so
      // opening goes on after a failure here.
      return 1;
    }
    file->footer_offset = be64(data);
    kovamxf_log(level, "footer offset from RIP: 0x%016" PRIx64 "/%" PRIu64, file->footer_offset, file->footer_offset);
    // The offset can be compared with the end of the file only when the size is known; otherwise
    // just the all-ones value is refused.
    if (known && file->footer_offset > uint64_t(file->file_size)) {
      kovamxf_log(2, "footer partition offset inconsistent: %" PRIu64 " > %" PRId64, file->footer_offset, file->file_size);
      file->footer_offset = 0;
    } else if (!known && file->footer_offset == UINT64_MAX) {
      kovamxf_log(2, "footer partition offset invalid: %" PRIu64, file->footer_offset);
      file->footer_offset = 0;
    }
  }
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  // The same allowance for the unaligned start as in read_rip, so the aligned read stays within
  // the scratch buffer.
  uint64_t wanted = KOVAMXF_SCRATCH_BUFFER_SIZE - (file->footer_offset & (file->callbacks.min_io - 1));
  int32_t result = read_scratch(file, file->footer_offset, wanted, &data, &available, __func__);
  if (result) {
    kovamxf_log(0, "error during read 1 (%d/%s), offset %" PRIu64 "/0x%" PRIx64 ", mio %u", errno, strerror(errno),
                file->footer_offset, file->footer_offset, file->callbacks.min_io);
    return footer_missing(file, KOVAMXF_ERR_INVALID, nullptr, __func__);
  }
  PackView pack{};
  result = view_pack(data, available, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK), &pack);
  if (result) {
    kovamxf_log(2, "%s: no partition pack key found (3)", __func__);
    return footer_missing(file, result == KOVAMXF_ERR_INVALID ? KOVAMXF_ERR_INVALID : result, nullptr, __func__);
  }
  file->footer_status = pack.key[14];
  file->footer_header_byte_count = be64(pack.value + 32);
  // Footer metadata counts as present only if the footer has header bytes and its status byte is
  // 0x04; kovamxf_read_init_header relies on this flag when choosing a partition.
  if (file->footer_header_byte_count && file->footer_status == 0x04) file->state |= KOVAMXF_STATE_FOOTER_METADATA;
  uint64_t rip = file->footer_offset + pack.with_fill;
  uint64_t footer_ibc = be64(pack.value + 40);
  // Both sizes come from the file, so each is compared with the room left below UINT64_MAX before
  // the sum is formed; adding first could wrap to a small, plausible offset.
  if (footer_ibc > UINT64_MAX - rip || file->footer_header_byte_count > UINT64_MAX - rip - footer_ibc)
    return footer_missing(file, KOVAMXF_ERR_INVALID, nullptr, __func__);
  rip += file->footer_header_byte_count + footer_ibc + file->partition_pack_skip;
  return read_rip(file, rip, __func__);
}

// Parses the pack at file->position, header or footer, and takes from it the sizes, the kinds of
// essence and partition_pack_skip. The caller must set position first.
int32_t kovamxf_parse_metadata_partition_pack(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  // Both are cleared so that nothing stays from an earlier pack. The video and audio types are not
  // cleared: once set, they are kept.
  file->data_track = 0;
  file->dm_scheme = 0;
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  uint64_t position = uint64_t(file->position);
  int32_t result = read_scratch(file, position, 512, &data, &available, __func__);
  if (result) return result;
  PackView pack{};
  result = view_pack(data, available, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK), &pack);
  if (result) return result;
  file->kag = be32(pack.value + 4);
  file->header_byte_count = be64(pack.value + 32);
  file->index_byte_count = be64(pack.value + 40);
  // The pack's own footer offset is used only for a pack whose key byte 13 is 0x02, and only if no
  // offset was found before.
  if (pack.key[13] == 0x02 && file->footer_offset == 0) file->footer_offset = be64(pack.value + 24);
  uint32_t count = be32(pack.value + 80);
  uint32_t element = be32(pack.value + 84);
  // The batch must hold one to four labels of 16 bytes that all lie within the value: two labels
  // need a length of at least 120. This keeps the loop below inside the pack.
  if (count < 1 || count > 4 || element != 16 || pack.length < 88 + 16ull * count) {
    kovamxf_log(0, "%s: error setting up essence containers %u", __func__, count);
    return KOVAMXF_ERR_INVALID;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* label = pack.value + 88 + 16 * i;
    bool compressed = file->open_flags & KOVAMXF_OPEN_ACCEPT_COMPRESSED;
    // The first label that matches a known picture container decides the video type, and later
    // ones are skipped. Container, element key and descriptor are set together so that they agree.
    if (!file->video_type && kovamxf_check_key(label, kovamxf_ul(KOVAMXF_UL_KOVARAW_CONTAINER)) == 0) {
      file->video_type = KOVAMXF_VIDEO_KOVARAW;
      file->picture_container = kovamxf_ul(KOVAMXF_UL_KOVARAW_CONTAINER);
      file->picture_key = kovamxf_ul(KOVAMXF_UL_KOVARAW_ELEMENT);
      file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_KOVARAW_DESCRIPTOR);
      kovamxf_log(4, "%s: detected KOVARAW picture essence", __func__);
    } else if (!file->video_type && compressed && kovamxf_check_key(label, kovamxf_ul(KOVAMXF_UL_MPEG_CONTAINER)) == 0) {
      file->video_type = KOVAMXF_VIDEO_MPEG;
      file->picture_container = kovamxf_ul(KOVAMXF_UL_MPEG_CONTAINER);
      file->picture_key = kovamxf_ul(KOVAMXF_UL_MPEG_ELEMENT);
      file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_MPEG_DESCRIPTOR);
      kovamxf_log(4, "%s: detected MPEG picture essence", __func__);
    } else if (!file->video_type && compressed &&
               kovamxf_check_key(label, kovamxf_ul(KOVAMXF_UL_PRORES_CONTAINER)) == 0) {
      file->video_type = KOVAMXF_VIDEO_PRORES;
      file->picture_container = kovamxf_ul(KOVAMXF_UL_PRORES_CONTAINER);
      file->picture_key = kovamxf_ul(KOVAMXF_UL_PRORES_ELEMENT);
      file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_CDCI_DESCRIPTOR);
      kovamxf_log(4, "%s: detected ProRes picture essence", __func__);
    } else if (!file->audio_type && kovamxf_check_key(label, kovamxf_ul(KOVAMXF_UL_AES3_CONTAINER)) == 0) {
      file->audio_type = KOVAMXF_AUDIO_AES3;
      file->sound_container = kovamxf_ul(KOVAMXF_UL_AES3_CONTAINER);
      file->sound_key = kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT);
      file->sound_descriptor = kovamxf_ul(KOVAMXF_UL_AES3_DESCRIPTOR);
      kovamxf_log(4, "%s: detected AES3 sound essence", __func__);
    } else if (kovamxf_check_key(label, kovamxf_ul(KOVAMXF_UL_AUX_DATA_CONTAINER)) == 0) {
      file->data_key = kovamxf_ul(KOVAMXF_UL_AUX_DATA_ELEMENT);
      file->data_track = 1;
      kovamxf_log(4, "%s: detected KOVA RDD18 frame-wrapped essence (generic keys)", __func__);
    } else if (kovamxf_check_key(label, kovamxf_ul(KOVAMXF_UL_RDD18_TRACK_CONTAINER)) == 0) {
      file->data_key = kovamxf_ul(KOVAMXF_UL_RDD18_UNIVERSAL_SET);
      file->data_track = 1;
      kovamxf_log(4, "%s: detected KOVA RDD18 frame-wrapped essence", __func__);
    }
  }
  // Picture essence is required, while sound and data may be absent.
  if (!file->video_type) {
    kovamxf_log(0, "%s: can not handle video essence", __func__);
    return KOVAMXF_ERR_NOT_SUPPORTED;
  }
  uint64_t skip = pack.with_fill;
  if (!pack.fill && file->kag > 1) {
    kovamxf_log(2, "%s: guessing partition_pack_skip from KAG", __func__);
    skip = file->kag;
  }
  // The sum of pack and fill is 64 bits wide but the field holds 32, so a larger value is refused
  // rather than cut.
  if (skip > UINT32_MAX) return KOVAMXF_ERR_INVALID;
  file->partition_pack_skip = uint32_t(skip);
  if (pack.fill) kovamxf_log(4, "%s: done", __func__);
  return 0;
}

// Gathers the partition layout, chooses the header or footer partition, and loads that partition's
// pack and metadata into header_buffer for kovamxf_parse_header. It needs the run-in from
// kovamxf_synchronize.
int32_t kovamxf_read_init_header(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  int level = note_level(file);
  int32_t result = kovamxf_parse_header_partition_pack(file);
  if (result) return result;
  result = kovamxf_init_partition_offsets(file);
  if (result < 0) {
    kovamxf_log(0, "%s: could not initialize partition offsets", __func__);
    return result;
  }
  uint64_t position = file->run_in;
  // The footer wins a tie: statuses 4 and 4 choose the footer, as do 2 and 4. Without the footer
  // metadata flag the header partition is used whatever the statuses say.
  if (file->header_status <= file->footer_status && (file->state & KOVAMXF_STATE_FOOTER_METADATA)) {
    kovamxf_log(level, "%s: using metadata from footer partition (stat %u/%u)", __func__, file->header_status,
                file->footer_status);
    file->state |= KOVAMXF_STATE_METADATA_FROM_FOOTER;
    position = file->footer_offset;
  } else {
    kovamxf_log(level, "%s: using metadata from header partition (stat %u/%u)", __func__, file->header_status,
                file->footer_status);
  }
  kovamxf_log(level, "%s: read %u@0x%" PRIx64, __func__, 512u, position);
  file->position = int64_t(position);
  // From here on header_byte_count and partition_pack_skip describe the chosen partition, and the
  // read below is sized from them.
  result = kovamxf_parse_metadata_partition_pack(file);
  if (result) return result;

  uint32_t lead = 0;
  uint64_t aligned = position;
  // The read has to start on a min_io boundary, and lead counts the extra bytes before the pack.
  // Position 1000 with a min_io of 512 gives aligned 512 and lead 488.
  kovamxf_align_offset64(&aligned, file->callbacks.min_io, &lead);
  uint64_t body = file->header_byte_count;
  // The byte count comes from the file; a huge one would wrap the sum and yield a buffer far too
  // small.
  if (body > UINT64_MAX / 2 || file->partition_pack_skip + body + lead < body) return KOVAMXF_ERR_INVALID;
  // With 15000 metadata bytes, a skip of 512 and a lead of 488 the sum is 16000, which becomes
  // 16384 for a min_io of 512.
  uint64_t length = round_up(body + file->partition_pack_skip + lead, file->callbacks.min_io);
  // Never allocate for header metadata the file does not hold.
  if (!file_holds(file, position + file->partition_pack_skip + body)) {
    kovamxf_log(0, "%s: header metadata of %" PRIu64 " bytes runs past the end of the file", __func__, body);
    return KOVAMXF_ERR_INVALID;
  }
  int64_t got = kovamxf_media_alloc(file, &file->header_buffer, length);
  // An allocator may give less than was asked for. Such a buffer is of no use but does exist, so
  // it is released; zero or an error leaves nothing to release.
  if (got < int64_t(length)) {
    kovamxf_log(0, "%s: could not allocate header buffer", __func__);
    if (got > 0) kovamxf_media_release(file, &file->header_buffer);
    return KOVAMXF_ERR_ALLOC;
  }
  int64_t read = kovamxf_file_read(file, &file->header_buffer, 0, int64_t(aligned), length);
  if (read < 0) {
    kovamxf_media_release(file, &file->header_buffer);
    return KOVAMXF_ERR_READ;
  }
  // A read that ends within the lead leaves no usable bytes, and the test keeps the subtraction
  // from wrapping.
  uint64_t usable = uint64_t(read) > lead ? uint64_t(read) - lead : 0;
  uint64_t wanted = length - lead;
  // The header view starts at the partition pack, not at the metadata behind it. It points into
  // header_buffer and owns nothing, so it is valid only as long as that buffer.
  file->header.data = file->header_buffer.data + lead;
  // After a short read the length covers only the bytes that arrived, so the parser does not run
  // into unfilled memory.
  file->header.length = usable < wanted ? usable : wanted;
  file->header_lead = lead;
  result = kovamxf_parse_header(file);
  kovamxf_log(4, "%s: done (res %d)", __func__, result);
  return result;
}

// Returns an open file or null, with the reason in status, which may be null.
// KOVAMXF_RECOVERY_NEEDED comes with a usable file, so callers must test the pointer and not just
// a nonzero status.
kovamxf_file_t* kovamxf_open_read(const kovamxf_callbacks_t* callbacks, uint32_t open_flags, int32_t* status) {
  int32_t ignored = 0;
  if (!status) status = &ignored;
  if (!callbacks || !callbacks->read) {
    kovamxf_log(0, "read callback is needed");
    *status = KOVAMXF_ERR_PARAM;
    return nullptr;
  }
  // kovamxf_media_release would otherwise hand memory from the client's allocator to free.
  if (callbacks->media_alloc && !callbacks->media_release) {
    kovamxf_log(0, "release callback is needed");
    *status = KOVAMXF_ERR_PARAM;
    return nullptr;
  }
  kovamxf_file_t* file = kovamxf_file_alloc();
  if (!file) {
    kovamxf_log(0, "allocation of administration data structure failed");
    *status = KOVAMXF_ERR_ALLOC;
    return nullptr;
  }
  file->callbacks = *callbacks;
  // A min_io of 0 is stored as 1, meaning no alignment, since the masks built from min_io - 1
  // would otherwise cover every bit.
  uint32_t min_io = callbacks->min_io ? callbacks->min_io : 1;
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 6 & 5 is 4 and
  // is refused.
  if (min_io & (min_io - 1)) {
    kovamxf_log(0, "min_io %u is no power of two", min_io);
    kovamxf_file_free(file);
    *status = KOVAMXF_ERR_PARAM;
    return nullptr;
  }
  file->callbacks.min_io = min_io;
  int32_t result = kovamxf_file_init(file, open_flags, callbacks->media_alloc);
  if (result) {
    kovamxf_log(0, "kovamxf_init failed: %d", result);
    // Until kovamxf_file_init has succeeded only the structure itself is freed; later failures go
    // through kovamxf_file_cleanup.
    kovamxf_file_free(file);
    *status = result;
    return nullptr;
  }
  struct Step {
    int32_t (*run)(kovamxf_file_t*);
    const char* message;
  };
  // The order matters: the first step finds the run-in that the second starts from, and the second
  // loads the header metadata before the index and generation steps run.
  const Step steps[] = {
      {[](kovamxf_file_t* f) { return kovamxf_synchronize(f, 1); }, "kovamxf_synchronize failed:%d"},
      {kovamxf_read_init_header, "kovamxf_read_init_header failed: %d"},
      {kovamxf_init_index_access, "kovamxf_init_index_access failed: %d"},
      {[](kovamxf_file_t* f) { return kovamxf_set_active_generation_index(f, -1); },
       "kovamxf_set_active_generation_index: %d"},
  };
  for (const Step& step : steps) {
    result = step.run(file);
    // Any nonzero result ends the opening, positive ones included, and is passed on as the status.
    if (result) {
      kovamxf_log(0, step.message, result);
      kovamxf_file_cleanup(file);
      *status = result;
      return nullptr;
    }
  }
  // dm_scheme was cleared while the partition pack was parsed, so a 2 here was set after that
  // point.
  result = file->dm_scheme == 2 ? kovamxf_read_kova_metadata_new(file) : kovamxf_read_kova_metadata(file);
  // Clips opened with compressed essence accepted may lack readable KOVA metadata, so for them
  // this failure is ignored.
  if (result && !(open_flags & KOVAMXF_OPEN_ACCEPT_COMPRESSED)) {
    kovamxf_log(0, "kovamxf_read_kova_metadata failed: %d", result);
    kovamxf_file_cleanup(file);
    *status = result;
    return nullptr;
  }
  *status = (file->state & KOVAMXF_STATE_RECOVERY) ? KOVAMXF_RECOVERY_NEEDED : 0;
  return file;
}
