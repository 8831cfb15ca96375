#include <cstdint>
#include <cstring>

#include "base/ErrorValue.h"
#include "clips/mxf/kovamxf.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/MxfMetadataLook.h"

// The input as an MXF file held in memory: when the library opens it, the
// walk over its look-LUT sets and the ASC CDL lookup must end in a block, no
// block or one of the two errors, never read past the file's metadata.
namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

int64_t readInput(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                  uint64_t size, void* user) {
  const Input& input = *static_cast<const Input*>(user);
  // A position from the end is negative, as for lseek with SEEK_END.
  const int64_t at = position->negative ? static_cast<int64_t>(input.size) + position->position : position->position;
  if (at < 0 || static_cast<uint64_t>(at) >= input.size) return 0;
  const uint64_t start = static_cast<uint64_t>(at);
  const uint64_t count = size < input.size - start ? size : input.size - start;
  std::memcpy(buffer->data + offset, input.data + start, count);
  return static_cast<int64_t>(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size};
  kovamxf_callbacks_t callbacks{};
  callbacks.read = &readInput;
  callbacks.user = &input;
  int32_t status = 0;
  kovamxf_file_t* clip = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
  if (clip != nullptr && status == 0) {
    MxfMetadataLook::lookLutBlockFromMxf(clip);
    try {
      MxfMetadataLook::ascCdlFromMxf(clip);
    } catch (const ErrorValue&) {
    }
  }
  kovamxf_close(clip);
  return 0;
}
