// The library frame: handles, the scratch buffer, reads through the client's
// callbacks, the log and the error texts.
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfFile.h"

namespace {

// The log settings are process-wide and set from whichever thread opens a clip.
std::atomic<int> g_log_level{2};
// While this is null, messages go to standard output.
std::atomic<kovamxf_log_callback> g_log_callback{nullptr};

}  // namespace

namespace kovamxf_detail {

// Returns 0 for a reading handle, so callers can pass on a nonzero result directly.
int32_t refuse_writer(const kovamxf_file_t* file, const char* function) {
  if (is_reader(file)) return 0;
  kovamxf_log(0, "%s: file is no read file", function);
  return KOVAMXF_ERR_MODE;
}

// Reads from the aligned position below the wanted one and returns a pointer past the lead.
// Position 1000, size 100 and min_io 512 read 1024 bytes from 512; data points 488 bytes in and
// 536 are available. Near the end of the file available can be less than size, so callers must
// check it. The data lasts until the scratch buffer is next used.
int32_t read_scratch(kovamxf_file_t* file, uint64_t position, uint64_t size, const uint8_t** data,
                     uint64_t* available, const char* function) {
  uint32_t remainder = 0;
  uint64_t aligned = position;
  kovamxf_align_offset64(&aligned, file->callbacks.min_io, &remainder);
  uint64_t amount = size + remainder;
  int64_t rounded = int64_t(amount);
  kovamxf_align_size64(&rounded, file->callbacks.min_io, 0);
  // Rounding alone may overshoot the scratch buffer. If the bytes really needed still fit, the
  // read is cut to the buffer size instead of refused.
  if (uint64_t(rounded) > file->scratch_size) {
    if (amount > file->scratch_size) {
      kovamxf_log(0, "%s:%d error: read size %" PRIu64 " > buffer size %u", function, __LINE__, amount,
                  file->scratch_size);
      return KOVAMXF_ERR_INTERNAL;
    }
    rounded = file->scratch_size;
  }
  if (aligned > uint64_t(INT64_MAX)) return KOVAMXF_ERR_RANGE;
  int64_t got = kovamxf_file_read(file, &file->scratch, 0, int64_t(aligned), uint64_t(rounded));
  if (got < 0) return int32_t(got);
  *data = file->scratch.data + remainder;
  *available = uint64_t(got) > remainder ? uint64_t(got) - remainder : 0;
  return 0;
}

// end is exclusive, so an end of 4096 asks for byte 4095. With no known file size that byte is
// actually read, which overwrites the scratch buffer.
bool file_holds(kovamxf_file_t* file, uint64_t end) {
  if (end == 0) return true;
  if (end > uint64_t(INT64_MAX)) return false;
  if (file->file_size > 0) return end <= uint64_t(file->file_size);
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  if (read_scratch(file, end - 1, 1, &data, &available, __func__) != 0) return false;
  return available >= 1;
}

}  // namespace kovamxf_detail

// The media buffers are released while the handle still exists, because kovamxf_media_release is
// passed the handle; freeing it comes last. header is a view into header_buffer, so its data
// pointer tells whether there is a buffer to release.
void kovamxf_file_cleanup(kovamxf_file_t* file) {
  if (!file) return;
  if (file->scratch.data) kovamxf_media_release(file, &file->scratch);
  if (file->header.data) kovamxf_media_release(file, &file->header_buffer);
  if (file->footer_buffer.data) kovamxf_media_release(file, &file->footer_buffer);
  kovamxf_shared_buffer_release(file->cp_template);
  kovamxf_file_free(file);
}

void kovamxf_close(kovamxf_file_t* file) {
  if (file) kovamxf_file_cleanup(file);
}

int32_t kovamxf_file_init(kovamxf_file_t* file, uint32_t open_flags, kovamxf_media_alloc_callback alloc) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  file->open_flags = open_flags;
  file->callbacks.media_alloc = alloc;
  file->partition_capacity = kovamxf_detail::partition_capacity();
  // Offsets and sizes are aligned to min_io throughout, so an unset value becomes 1, which leaves
  // them unchanged.
  if (file->callbacks.min_io == 0) file->callbacks.min_io = 1;
  int64_t got = kovamxf_media_alloc(file, &file->scratch, KOVAMXF_SCRATCH_BUFFER_SIZE);
  // A smaller buffer than requested counts as failure too and is given back. scratch_size is set
  // only after success.
  if (got != KOVAMXF_SCRATCH_BUFFER_SIZE) {
    kovamxf_log(0, "allocation of scratch buffer failed");
    if (got > 0) kovamxf_media_release(file, &file->scratch);
    return KOVAMXF_ERR_ALLOC;
  }
  file->scratch_size = KOVAMXF_SCRATCH_BUFFER_SIZE;
  return 0;
}

// Repeats the callback until size bytes have arrived, so a callback may deliver in pieces. A
// result below size means the data ended early, not an error; a negative result is an error code
// and leaves the handle's position untouched.
int64_t kovamxf_file_read(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer, uint64_t buffer_offset,
                          int64_t file_position, uint64_t size) {
  if (!file || !buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!file->callbacks.read) {
    kovamxf_log(0, "Error: %s no read callback set", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t done = 0;
  while (done < size) {
    int64_t at = file_position + int64_t(done);
    // A file_size of zero means unknown; the end is then found by the callback returning 0.
    if (file->file_size > 0 && at == file->file_size) break;
    kovamxf_position_t position{at, at < 0 ? 1u : 0u};
    // Cleared so that the error logged below cannot be a leftover from an earlier call.
    errno = 0;
    int64_t got = file->callbacks.read(buffer, buffer_offset + done, &position, size - done, file->callbacks.user);
    if (got < 0) {
      int error = errno;
      kovamxf_log(0, "error during read (%d/%s)", error, strerror(error));
      return KOVAMXF_ERR_READ;
    }
    if (got == 0) break;
    // A callback that claims more than was asked would let later parsing
    // trust bytes nobody stored.
    done += uint64_t(got) > size - done ? size - done : uint64_t(got);
  }
  file->position = file_position + int64_t(done);
  return int64_t(done);
}

int64_t kovamxf_cpyin(kovamxf_file_t* file, void* destination, const kovamxf_media_buffer_t* buffer,
                      uint64_t offset, uint64_t size) {
  // Comes before the pointer checks, so an empty copy succeeds even with null pointers.
  if (size == 0) return 0;
  if (!file || !destination || !buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // With a client callback, buffer->data may be null, since the callback does the access. Its
  // non-negative results are all reported as the full size.
  if (file->callbacks.copy_in) {
    int64_t result = file->callbacks.copy_in(destination, buffer, offset, size, file->callbacks.user);
    return result < 0 ? result : int64_t(size);
  }
  if (!buffer->data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  std::memcpy(destination, buffer->data + offset, size);
  return int64_t(size);
}

int32_t kovamxf_file_attribs_get(kovamxf_file_t* file) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!file->callbacks.get_attribs) {
    kovamxf_log(4, "%s: no attrib callback set", __func__);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  uint64_t attributes[4] = {};
  int32_t result = file->callbacks.get_attribs(attributes, file->callbacks.user);
  if (result < 0) return result;
  // A size too large for int64_t is stored as 0, which the reading code treats as unknown. The
  // zeroed array gives the same outcome if the callback fills in nothing.
  file->file_size = attributes[0] > uint64_t(INT64_MAX) ? 0 : int64_t(attributes[0]);
  return 0;
}

// A level above 6 leaves the current one in place, so the callback can be changed alone. A null
// callback brings back standard output.
void kovamxf_set_log(uint32_t level, kovamxf_log_callback callback) {
  g_log_callback.store(callback);
  if (level <= 6) g_log_level.store(int(level));
}

void kovamxf_log(int level, const char* format, ...) {
  // Lower numbers are more urgent: at the initial level of 2, messages of levels 0 to 2 pass and
  // the rest are dropped before formatting.
  if (level > g_log_level.load()) return;
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // Text beyond 1023 characters is cut off, with the terminator kept.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // Loaded once, so that the pointer tested is the pointer called even if another thread changes
  // it in between.
  kovamxf_log_callback callback = g_log_callback.load();
  if (callback)
    callback(text, level);
  else
    std::printf("%s\n", text);
}

// The strings are literals, so callers must not free them. Unlisted codes, 0 included, get the
// default text.
const char* kovamxf_error_text(int32_t code) {
  switch (code) {
    case 1: return "Recovery of the file is needed";
    case -1: return "Bad parameter in function call";
    case -2: return "Parameter out of range";
    case -3: return "Allocation failure";
    case -4: return "Read failure";
    case -5: return "Could not find valid MXF content";
    case -6: return "No matching UL key found";
    case -7: return "No SMPTE UL key at expected position";
    case -8: return "Error while trying to parse BER field";
    case -9: return "Invalid or unexpected data";
    case -10: return "Not initialized";
    case -11: return "Not available";
    case -12: return "Not enough space";
    case -13: return "File not supported";
    case -14: return "Wrong file mode";
    case -15: return "Internal error in KOVA MXF library";
    case -16: return "Buffer is still busy";
    case -17: return "Function is not yet implemented";
    case -18: return "Error during write";
    case -19:
      return "The clip claims more frames than it holds";
    default: return "Unknown error code";
  }
}

void kovamxf_dump_hex_ex(const uint8_t* data, uint64_t length, int with_address, uint64_t address) {
  if (!data) return;
  for (uint64_t line = 0; line < length; line += 16) {
    // A full line needs 19 characters for a 16-digit address, 48 for the bytes and one terminator,
    // 68 in all of the 72 available.
    char text[16 * 3 + 24];
    int used = 0;
    if (with_address)
      used = std::snprintf(text, sizeof text, "0x%08llx:", static_cast<unsigned long long>(address + line));
    for (uint64_t i = line; i < length && i < line + 16; ++i)
      used += std::snprintf(text + used, sizeof text - size_t(used), " %02x", data[i]);
    // Sent at level 5, so nothing appears at the initial log level.
    kovamxf_log(5, "%s", text);
  }
}

void kovamxf_dump_hex(const uint8_t* data, uint64_t length) { kovamxf_dump_hex_ex(data, length, 0, 0); }

void kovamxf_dump_hex_at(const uint8_t* data, uint64_t length, uint64_t address) {
  kovamxf_dump_hex_ex(data, length, 1, address);
}

int32_t kovamxf_get_version(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  if (a) *a = 3;
  if (b) *b = 0;
  if (c) *c = 0;
  if (d) *d = 9;
  return 0;
}

// Computes the bytes for a segment holding the given number of entries. Two channels, one picture
// element and no data elements make 4 elements and a base of 141; ten entries add 12 + 150, giving
// 303.
uint32_t kovamxf_index_segment_size(const kovamxf_file_t* counts, uint32_t entries) {
  if (!counts) return 0;
  // The element flags' bit 2 is the writer's; a reading handle has it clear.
  uint32_t elements = counts->channels + counts->picture_elements + counts->data_elements + 1;
  uint32_t base = 117 + 6 * elements;
  if (entries == 0) return base;
  uint32_t p = counts->picture_elements;
  // Zero picture elements cost the same 15 bytes per entry as one; from two upwards it is 4 per
  // element plus 11, so three take 23.
  return base + 12 + entries * (p <= 1 ? 15 : 4 * p + 11);
}

// Adds 28 to the big-endian length at byte 26 and rounds up to a multiple of four: a length of 49
// gives 80. The block must have at least 28 readable bytes.
uint32_t kovamxf_lut_data_offset(const uint8_t* lut_block) {
  if (!lut_block) return 0;
  uint32_t length = Kova::loadBig16(lut_block + 26);
  return (length + 31) & ~3u;
}
