// Opens arbitrary bytes as an MXF clip, adopts its metadata history into a
// writer and writes a clip without frames into memory: the header that
// carries the earlier generations must be written or refused with a code,
// never outside a buffer, and what was written must open again or fail with
// a code.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "clips/mxf/kovamxf.h"

namespace {

// A non-owning view: it must outlive the clip whose callbacks carry it as their user pointer, and
// the bytes behind it must stay in place meanwhile.
struct Memory {
  const uint8_t* data;
  size_t size;
};

int64_t readMemory(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position, uint64_t size,
                   void* user) {
  auto* memory = static_cast<Memory*>(user);
  // With the negative flag the position counts from the end, so -16 in a 1000-byte input reads
  // from 984.
  int64_t at = position->position + (position->negative ? int64_t(memory->size) : 0);
  // Before the start is an error with errno set, while a position at or past the end returns 0
  // below, as the end of the file.
  if (at < 0) {
    errno = EINVAL;
    return -1;
  }
  if (uint64_t(at) >= memory->size) return 0;
  // A read that crosses the end is cut short: 64 bytes asked at 990 of 1000 copy and return 10.
  uint64_t take = std::min<uint64_t>(size, memory->size - uint64_t(at));
  std::memcpy(buffer->data + offset, memory->data + at, take);
  return int64_t(take);
}

int32_t attributes(void* record, void* user) {
  // The size fills the first eight bytes of the record; memcpy is used since the record comes
  // untyped.
  uint64_t size = static_cast<Memory*>(user)->size;
  std::memcpy(record, &size, 8);
  return 0;
}

// The output of the run. It is a global because the write and resize callbacks leave their user
// pointer unused.
std::string written;

int64_t writeMemory(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position, uint64_t size,
                    void*, kovamxf_media_buffer_t*) {
  uint64_t at = uint64_t(position->position);
  if (at + size > (64u << 20)) return -1;
  // A write past the current end grows the output and leaves zeros in the gap: with 100 bytes
  // held, 10 bytes at 150 make it 160.
  if (written.size() < at + size) written.resize(at + size);
  std::memcpy(&written[at], buffer->data + offset, size);
  return int64_t(size);
}

int64_t resizeMemory(uint64_t size, void*) {
  // Sizes above 64 MiB (67108864 bytes) are refused, so a huge request becomes a failure for the
  // writer to handle, not an allocation here.
  if (size > (64u << 20)) return -1;
  written.resize(size);
  return int64_t(size);
}

// A constant identifier keeps the output the same for the same input, so a failing run can be
// repeated.
void fixedUuid(uint8_t* uuid) { std::memset(uuid, 0x42, 16); }

void quiet(const char*, int) {}

// With rdd18 the clip carries a descriptive-metadata track per adopted
// generation.
void writeWithHistory(kovamxf_file_t* read, bool rdd18) {
  kovamxf_builder_t* builder = kovamxf_builder_create();
  if (!builder) return;
  static const uint8_t kHq[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                  0x04, 0x01, 0x02, 0x02, 0x03, 0x06, 0x04, 0x00};
  static const uint8_t kLabel[16] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                     0x04, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00};
  kovamxfb_essence_types(builder, KOVAMXF_VIDEO_PRORES, KOVAMXF_AUDIO_NONE);
  kovamxfb_set_user_flags(builder, rdd18 ? 0x08 : 0);
  kovamxfb_creator_cstr(builder, "fuzz", "fuzz", "1", nullptr, nullptr);
  kovamxfb_framerate(builder, 24, 1, 0, 0);
  kovamxfb_video_container_res(builder, 64, 64);
  kovamxfb_video_display_res(builder, 64, 64);
  kovamxfb_video_bit_depth(builder, 10);
  // Two 32-bit halves in one value, 1 in each; the shift binds before the or, giving 0x100000001.
  kovamxfb_video_aspect_ratio(builder, uint64_t(1) << 32 | 1);
  kovamxfb_video_encoder_alignment(builder, 1, 1);
  kovamxfb_video_scanning_direction(builder, 0);
  kovamxfb_average_rate(builder, 1000000);
  kovamxfb_set_picture_coding_label(builder, kHq);
  kovamxfb_set_transfer_characteristic_label(builder, kLabel);
  kovamxfb_set_color_primaries_label(builder, kLabel);
  kovamxfb_set_coding_equations_label(builder, kLabel);
  kovamxf_callbacks_t callbacks{};
  callbacks.write = writeMemory;
  callbacks.resize = resizeMemory;
  callbacks.get_uuid = fixedUuid;
  kovamxfb_callbacks(builder, &callbacks);
  // Adoption goes into the builder, so it has to come before the file is created from it, and
  // while the read clip is still open. A refusal skips the writing.
  if (kovamxfb_adopt_metadata_history(builder, read) == 0) {
    uint8_t umid[32] = {};
    kovamxf_get_umid_header(umid);
    int32_t status = 0;
    written.clear();
    kovamxf_file_t* file = kovamxf_file_create(builder, umid, &status);
    if (file) {
      uint64_t size = 0;
      if (kovamxf_start_clip(file, 0) == 0) {
        kovamxf_finalize_clip(file, &size);
      }
      // Closed whether or not the clip started, and before the output is viewed below: a later
      // write could resize the string and leave the view dangling.
      kovamxf_close(file);
      Memory again{reinterpret_cast<const uint8_t*>(written.data()), written.size()};
      kovamxf_callbacks_t reader{};
      reader.read = readMemory;
      reader.user = &again;
      // A failed reopen is an accepted outcome, so the status is not looked at.
      kovamxf_file_t* reopened = kovamxf_open_read(&reader, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
      if (reopened) kovamxf_close(reopened);
    }
  }
  kovamxf_builder_destroy(builder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovamxf_set_log(0, quiet);
  Memory memory{data, size};
  kovamxf_callbacks_t callbacks{};
  callbacks.read = readMemory;
  callbacks.user = &memory;
  // The two low bits of the size choose the run: 4 sets neither option, 5 the size callback, 6 the
  // descriptive tracks and 7 both.
  if (size % 2) callbacks.get_attribs = attributes;
  int32_t status = 0;
  kovamxf_file_t* clip = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
  if (!clip) return 0;
  writeWithHistory(clip, (size / 2) % 2 == 1);
  kovamxf_close(clip);
  return 0;
}
