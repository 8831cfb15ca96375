// Closing a clip: footer partition, repeated index, random index pack, the
// file trimmed to its end and the header rewritten closed and complete.
#include <cinttypes>
#include <cstring>
#include <ctime>

#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// Value of final_stage once stage4 has written the footer. run_stages then skips its stages, so a
// repeated call goes straight on to the header rewrite.
constexpr uint32_t kLastStage = 5;

uint64_t footer_room(const kovamxf_file_t* file) { return file->footer_size - file->footer_staged; }

// The cursor is a snapshot of the staged position. After footer_staged moves a new one has to be
// taken, or the next write lands on bytes already staged.
kovamxf_wbuffer_t footer_cursor(kovamxf_file_t* file) {
  return {file->footer_buffer.data + file->footer_staged, footer_room(file)};
}

// Fixes the footer's layout and allocates its buffer. final_started is set last, so a failure in
// here leaves it clear and the next call measures again.
int32_t finalization_init(kovamxf_file_t* file) {
  file->write_state |= KOVAMXF_WRITE_FINALIZING;
  if (!(file->write_state & KOVAMXF_WRITE_MODIFIED_GIVEN))
    kovamxf_unixtime_to_timestamp(file->modified_date, int64_t(std::time(nullptr)));
  bool linear = file->write_state & KOVAMXF_WRITE_LINEAR;
  // A linear clip repeats the whole header in its footer, so the header length is the starting
  // size; otherwise a bare partition pack is enough.
  uint64_t a = linear ? file->header.length : partition_pack_length(file->container_label_count);
  int64_t b = expanded_index_size(file);
  if (b < 0) return int32_t(b);
  uint64_t base = b ? rounded64(a, file->kag, 20) : a;
  // An entry in the random index pack takes 12 bytes, and the four extra units leave 48 for key,
  // length, trailing size and a further entry. Three recorded partitions give 84.
  uint64_t rip = 12 * (file->partitions.size() + 4);
  uint64_t total = 0;
  // With a footer index, the index area ends on a KAG boundary and the RIP follows it. In the
  // other layout the index area is stretched, so that index, filler and RIP together end on a
  // min_io boundary. footer_index_bytes covers the filler in both cases and is zero without an
  // index.
  if (file->write_state & KOVAMXF_WRITE_FOOTER_INDEX) {
    uint64_t indexed = rounded64(base + uint64_t(b), file->kag, 20);
    file->footer_index_bytes = b ? indexed - base : 0;
    total = indexed + rip;
    file->rip_reserve = 0;
    file->footer_end_alignment = file->kag;
  } else {
    total = rounded64(base + uint64_t(b) + rip, file->callbacks.min_io, 20);
    file->footer_index_bytes = b ? total - rip - base : 0;
    file->rip_reserve = rip;
    file->footer_end_alignment = file->callbacks.min_io;
  }
  // Room for the closing filler before the RIP and the write alignment.
  file->footer_size = rounded64(total + 2 * file->kag + 40, file->callbacks.min_io, 0);
  if (kovamxf_media_alloc(file, &file->footer_buffer, file->footer_size) < int64_t(file->footer_size)) {
    kovamxf_log(0, "%s: could not allocate footer buffer", "kovamxf_finalization_init");
    return KOVAMXF_ERR_ALLOC;
  }
  // stage4 writes whole min_io units, so bytes past the RIP go out too; clearing the buffer makes
  // them zeros.
  std::memset(file->footer_buffer.data, 0, file->footer_size);
  file->footer_start = file->write_position;
  file->final_stage = 0;
  file->footer_flushed = file->footer_staged = 0;
  file->final_started = true;
  return 0;
}

// Stages the footer's partition pack, kind 4. For a linear clip the header is rebuilt in its own
// buffer and then copied, since the footer repeats it; otherwise the pack is built directly in the
// footer buffer.
int32_t stage0(kovamxf_file_t* file) {
  kovamxf_wbuffer_t cursor = footer_cursor(file);
  int32_t written = 0;
  if (file->write_state & KOVAMXF_WRITE_LINEAR) {
    kovamxf_wbuffer_t header{file->header.data, file->header.length};
    written = kovamxf_write_header(file, &header, 4);
    if (written < 0) return written;
    if (uint64_t(written) > cursor.remaining) {
      kovamxf_log(0, "%s: footer buffer too small, %lu < %lu", "kovamxf_finalization_stage0",
                  static_cast<unsigned long>(cursor.remaining), static_cast<unsigned long>(written));
      return KOVAMXF_ERR_NO_SPACE;
    }
    std::memcpy(cursor.data, file->header.data, size_t(written));
  } else {
    written = kovamxf_write_partition_header(file, &cursor, 4, file->write_position, 0, file->footer_index_bytes);
    if (written < 0) return written;
  }
  file->footer_staged += uint64_t(written);
  file->final_stage = 1;
  return 0;
}

// Copies the index segments kept while recording into the footer, one per
// KAG-aligned slot.
int32_t copy_expanded_index(kovamxf_file_t* file) {
  const uint8_t* data = file->expanded_index.data();
  uint64_t used = file->expanded_index.size();
  while (file->expand_progress < used) {
    uint64_t size = 0, length = 0;
    uint8_t ber = 0;
    if (klv_size(data + file->expand_progress, used - file->expand_progress, &size, &length, &ber)) {
      kovamxf_log(0, "%s: length error in index buffer", "kovamxf_write_expand_index_table");
      return KOVAMXF_ERR_INVALID;
    }
    kovamxf_wbuffer_t cursor = footer_cursor(file);
    if (size > cursor.remaining) {
      kovamxf_log(0, "%s: not enough space in buffer", "kovamxf_write_expand_index_table");
      return KOVAMXF_ERR_NO_SPACE;
    }
    std::memcpy(cursor.data, data + file->expand_progress, size);
    file->footer_staged += size;
    file->expand_progress += size;
    // Filler goes between segments but not after the last, because stage4 pads from there to the
    // RIP. With a KAG of 512 and 1212 bytes staged, the gap is 324 and the next segment starts at
    // 1536.
    if (file->expand_progress < used) {
      uint64_t gap = rounded64(file->footer_staged, file->kag, 20) - file->footer_staged;
      kovamxf_wbuffer_t fill = footer_cursor(file);
      if (put_filler(&fill, gap, "kovamxf_write_expand_index_table")) {
        kovamxf_log(0, "%s: filler does not fit in buffer", "kovamxf_write_expand_index_table");
        return KOVAMXF_ERR_NO_SPACE;
      }
      file->footer_staged += gap;
    }
  }
  return 0;
}

// Stage 1 pads the pack to the KAG, stage 2 rewinds the index source, stage 3 copies. final_stage
// moves on before the copy, so re-entering at stage 3 neither pads nor rewinds again.
int32_t stage1_3(kovamxf_file_t* file) {
  if (file->final_stage == 1) {
    uint64_t gap = rounded64(file->footer_staged, file->kag, 20) - file->footer_staged;
    kovamxf_wbuffer_t cursor = footer_cursor(file);
    if (int32_t r = put_filler(&cursor, gap, "kovamxf_finalization_stage1_3")) return r;
    file->footer_staged += gap;
    file->final_stage = 2;
  }
  if (file->final_stage == 2) {
    file->expand_progress = 0;
    file->final_stage = 3;
  }
  return copy_expanded_index(file);
}

int32_t stage4(kovamxf_file_t* file, uint64_t* final_size) {
  const char* name = "kovamxf_finalization_stage4";
  file->final_stage = 4;
  // When space is reserved, x is where the RIP area ends; with a reserve of zero it is where the
  // RIP begins. For 1000 bytes staged, a reserve of 84 and an alignment of 512, x is 1536, the
  // filler 452 bytes and the RIP starts at 1452.
  uint64_t x = rounded64(file->footer_staged + file->rip_reserve, file->footer_end_alignment, 20);
  kovamxf_wbuffer_t cursor = footer_cursor(file);
  if (int32_t r = put_filler(&cursor, x - file->rip_reserve - file->footer_staged, name)) return r;
  file->footer_staged = x - file->rip_reserve;
  cursor = footer_cursor(file);
  int32_t rip = kovamxf_write_random_index_pack(file, &cursor);
  if (rip < 0) return rip;
  file->footer_staged += uint64_t(rip);
  uint64_t position = file->footer_start + file->footer_flushed;
  // The write length must be a multiple of min_io, so the file first grows to the rounded end and
  // is cut back to the real one afterwards. With min_io 4096 and 1500 bytes staged, 4096 are
  // written and the clip ends 1500 past position.
  uint64_t rounded = rounded64(file->footer_staged, file->callbacks.min_io, 0);
  if (int32_t r = resize_clip(file, position + rounded)) return r;
  // A zero from resize_clip is not taken as proof of space; allocated_size has to reach the needed
  // end as well.
  if (uint64_t(file->allocated_size) < position + rounded) {
    kovamxf_log(0, "%s: footer does not fit in file", name);
    return KOVAMXF_ERR_NO_SPACE;
  }
  // Raised before the write is handed over, and lowered here just when that fails. While it stays
  // up, run_stages answers busy.
  file->footer_busy = true;
  if (int32_t r = write_chunk(file, &file->footer_buffer, 0, position, rounded, &file->footer_buffer)) {
    file->footer_busy = false;
    return r;
  }
  uint64_t end = position + file->footer_staged;
  if (int32_t r = resize_clip(file, end)) return r;
  if (uint64_t(file->allocated_size) < end) {
    kovamxf_log(0, "%s: footer does not fit in file", name);
    return KOVAMXF_ERR_NO_SPACE;
  }
  file->write_position = end;
  // Filled in by the call that completes this stage; a later call that finds the stage done leaves
  // the caller's value alone. Null is accepted.
  if (final_size) *final_size = end;
  file->final_stage = kLastStage;
  return 0;
}

// Pending index entries go into a last body partition, or, when the clip
// has a single body partition, only into the footer.
int32_t flush_pending_index(kovamxf_file_t* file) {
  if (!(file->write_state & KOVAMXF_WRITE_INDEX_KEPT) || file->pending_entries == 0) return 0;
  if (file->partitions.size() > 1) return start_bp_flush_its(file);
  if (file->write_state & KOVAMXF_WRITE_SCRATCH_BUSY) {
    kovamxf_log(2, "%s: scratch buffer busy", "kovamxf_finalize_clip");
    return KOVAMXF_ERR_BUSY;
  }
  // The segment is built in the scratch buffer, and nothing is written to the file from here.
  kovamxf_wbuffer_t cursor{file->scratch.data, file->scratch_size};
  int32_t r = write_index_segment(file, &cursor);
  if (r < 0) return r;
  file->pending_entries = 0;
  return 0;
}

// Resumes at the stage recorded in final_stage. Busy keeps the footer buffer for the next call,
// while other errors release it. Without index bytes, stage 1 passes directly to stage4.
int32_t run_stages(kovamxf_file_t* file, uint64_t* final_size) {
  if (!file->final_started)
    if (int32_t r = finalization_init(file)) return r;
  if (file->footer_busy) return KOVAMXF_ERR_BUSY;
  int32_t r = 0;
  if (file->final_stage == 0) r = stage0(file);
  if (!r && file->footer_index_bytes && file->final_stage < 4) r = stage1_3(file);
  if (!r && file->final_stage < kLastStage) r = stage4(file, final_size);
  if (r && r != KOVAMXF_ERR_BUSY && file->footer_buffer.data) kovamxf_media_release(file, &file->footer_buffer);
  return r;
}

// Sends the header out again as kind 2. A recovered clip has its existing header bytes patched, a
// normal one has them generated anew. Once RELEASE_HEADER is set a further call returns 0 without
// writing.
int32_t rewrite_header(kovamxf_file_t* file, bool recovery) {
  if (file->write_state & KOVAMXF_WRITE_RELEASE_HEADER) return 0;
  if (file->write_state & KOVAMXF_WRITE_HEADER_PENDING) return KOVAMXF_ERR_BUSY;
  kovamxf_wbuffer_t cursor{file->header.data, file->header.length};
  int32_t length = recovery ? kovamxf_update_header(file, &cursor, 2) : kovamxf_write_header(file, &cursor, 2);
  if (length < 0) return length;
  uint64_t rounded = rounded64(uint64_t(length), file->callbacks.min_io, 0);
  // Rounding up must not reach past the header area. A length of 1000 with min_io 512 becomes 1024
  // if the area holds that much, but stays 1000 if it holds 1010.
  if (rounded > file->header.length) rounded = uint64_t(length);
  file->write_state |= KOVAMXF_WRITE_RELEASE_HEADER | KOVAMXF_WRITE_HEADER_PENDING;
  // The header may start some way into its media buffer, and write_chunk is given the offset from
  // the buffer's start.
  uint64_t lead = uint64_t(file->header.data - file->header_buffer.data);
  if (int32_t r = write_chunk(file, &file->header_buffer, lead, 0, rounded, &file->header_buffer)) {
    file->write_state &= ~KOVAMXF_WRITE_HEADER_PENDING;
    return r;
  }
  return 0;
}

}  // namespace

int32_t kovamxf_finalize_clip(kovamxf_file_t* file, uint64_t* final_size) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  // The template is no longer needed; clients call again after every -16,
  // so the reference is dropped only once.
  if (file->cp_template) {
    kovamxf_shared_buffer_release(file->cp_template);
    file->cp_template = nullptr;
  }
  if (!(file->write_state & KOVAMXF_WRITE_STARTED)) {
    kovamxf_log(0, "%s: clip has not been started", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  // Has to come before run_stages: the footer is measured once, from the index kept so far, and
  // entries flushed later would have no room in it.
  if (int32_t r = flush_pending_index(file)) return r;
  int32_t r = run_stages(file, final_size);
  if (r == KOVAMXF_ERR_BUSY) return r;
  if (r) {
    kovamxf_log(0, "%s: error %ld happened", __func__, long(r));
    return r;
  }
  // A linear clip already carries its final header in the footer, so the start of the file is not
  // written again.
  if (file->write_state & KOVAMXF_WRITE_LINEAR) return 0;
  return rewrite_header(file, false);
}

// Closes a clip through the same stages, but flushes no pending entries and patches the header
// instead of generating it.
int32_t kovamxf_finish_recovered(kovamxf_file_t* file, uint64_t* final_size) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = run_stages(file, final_size)) return r;
  return rewrite_header(file, true);
}

int32_t kovamxf_update_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind) {
  if (!file || !cursor || !cursor->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* p = cursor->data;
  // The fixed-offset writes below end at byte 72 at the furthest, so 88 bytes cover them.
  if (cursor->remaining < 88 || kovamxf_check_key(p, kovamxf_ul(KOVAMXF_UL_PARTITION_PACK)) != 0) {
    kovamxf_log(0, "%s: no partition header in buffer!", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  p[13] = kind;
  p[14] = 4;
  // Skips the 16-byte key and a BER length that takes four bytes; the offsets below count from
  // here.
  uint8_t* value = p + 20;
  // A footer pack names its own position both as this partition and as the footer, and the last
  // recorded partition as the previous one. Other kinds just learn where the footer is.
  if (kind == 4) {
    put_be(value + 8, file->write_position, 8);
    put_be(value + 24, file->write_position, 8);
    if (!file->partitions.empty()) put_be(value + 16, file->partitions.back(), 8);
  } else {
    put_be(value + 24, file->footer_offset, 8);
  }
  if (file->footer_index_bytes && kind == 4) {
    put_be(value + 40, file->footer_index_bytes, 8);
    put_be(value + 48, 2, 4);
  }
  // Every set's dates and durations in place: a Duration of all ones would
  // leave the clip open-ended for readers that take it from any component.
  uint64_t end = cursor->remaining;
  for (uint64_t at = 0; at + 20 <= end;) {
    uint64_t size = 0, length = 0;
    uint8_t ber = 0;
    if (klv_size(p + at, end - at, &size, &length, &ber)) break;
    uint8_t* set = p + at;
    // These key bytes mark local sets with two-byte tags and lengths, so the partition pack,
    // primer and fillers are stepped over unchanged.
    if (set[4] == 0x02 && set[5] == 0x53) {
      kovamxf_region_t region{set + 16 + ber, length};
      kovamxf_region_t item{};
      struct {
        kovamxf_ul_id id;
        uint64_t value;
        const uint8_t* bytes;
      } patches[] = {
          {KOVAMXF_UL_COMPONENT_DURATION, file->frame_counter, nullptr},
          {KOVAMXF_UL_LAST_MODIFIED_DATE, 0, file->modified_date},
          {KOVAMXF_UL_MODIFICATION_DATE, 0, file->modified_date},
          {KOVAMXF_UL_PACKAGE_MODIFIED_DATE, 0, file->modified_date},
      };
      for (const auto& patch : patches) {
        // Items that are absent or not eight bytes long stay as they are, so a patch cannot spill
        // into the next item.
        if (kovamxf_find_item(file, region, patch.id, &item) != 0 || item.length != 8) continue;
        if (patch.bytes)
          std::memcpy(item.data, patch.bytes, 8);
        else
          put_be(item.data, patch.value, 8);
      }
    }
    at += size;
  }
  // A footer reports pack plus header metadata, while other kinds report the whole buffer.
  // rewrite_header therefore sends the full header area for a recovered clip.
  return int32_t(kind == 4 ? file->body_pack_size + file->header_byte_count : cursor->remaining);
}
