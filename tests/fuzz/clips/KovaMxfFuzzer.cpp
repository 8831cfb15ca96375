// Opens arbitrary bytes as an MXF clip through a memory read callback and asks
// everything a client asks: duration, frame spans, frame headers, maker
// metadata, sound spans and, when the clip is unfinished, its recovery.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "clips/mxf/kovamxf.h"

namespace {

struct Memory {
  const uint8_t* data;
  size_t size;
};

int64_t readMemory(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position, uint64_t size,
                   void* user) {
  auto* memory = static_cast<Memory*>(user);
  int64_t at = position->position + (position->negative ? int64_t(memory->size) : 0);
  if (at < 0) {
    errno = EINVAL;
    return -1;
  }
  if (uint64_t(at) >= memory->size) return 0;
  uint64_t take = std::min<uint64_t>(size, memory->size - uint64_t(at));
  std::memcpy(buffer->data + offset, memory->data + at, take);
  return int64_t(take);
}

int32_t attributes(void* record, void* user) {
  uint64_t size = static_cast<Memory*>(user)->size;
  std::memcpy(record, &size, 8);
  return 0;
}

void quiet(const char*, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovamxf_set_log(0, quiet);
  Memory memory{data, size};
  kovamxf_callbacks_t callbacks{};
  callbacks.read = readMemory;
  callbacks.user = &memory;
  // Half the runs learn the file size, half read the end by negative position.
  if (size % 2) callbacks.get_attribs = attributes;
  int32_t status = 0;
  kovamxf_file_t* clip = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED | KOVAMXF_OPEN_ALLOW_RECOVERY |
                                                           (size % 3 == 0 ? KOVAMXF_OPEN_VERIFY : 0),
                                           &status);
  if (!clip) return 0;
  if (status == KOVAMXF_RECOVERY_NEEDED) {
    kovamxf_recovery_record_t record{};
    kovamxf_attempt_recovery(clip, &record);
  }
  uint64_t duration = 0;
  kovamxf_get_duration(clip, &duration);
  uint8_t header[4096];
  kovamxf_get_clip_kova_4k_header(clip, header);
  for (int32_t k = 0; k < 4; ++k) {
    const uint8_t* lut = nullptr;
    uint8_t descriptor[192];
    kovamxf_get_clip_lut(clip, k, &lut, descriptor);
  }
  const uint8_t* look = nullptr;
  kovamxf_get_clip_look_information(clip, &look);
  for (uint64_t k = 0; k < std::min<uint64_t>(duration, 16); ++k) {
    uint64_t offset = 0, span = 0;
    kovamxf_get_video_frame_span(clip, k, &offset, &span);
    kovamxf_get_frame_kova_metadata(clip, k, header);
    for (uint32_t c = 0; c < 4; ++c) kovamxf_get_audio_frame_span(clip, k, c, &offset, &span);
  }
  kovamxf_close(clip);
  return 0;
}
