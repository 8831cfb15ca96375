/*
 * Builds the WAV header for one mono channel of a clip and later fills in its sizes. The build
 * step leaves the RIFF and data sizes at 0; once the sound is copied, the update step computes
 * both from the sample count and from the channel count and block size it reads back out of the
 * header. Fields are written byte by byte, low byte first, whatever the machine's byte order.
 */
#include "clips/mxfmeta/KovaMxfWavHeader.h"

#include <cstdlib>
#include <cstring>

#include "clips/mxf/KovaMxfFile.h"
#include "clips/mxf/kovamxf.h"

namespace {

void putLe16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

void putLe32(uint8_t* at, uint32_t value) {
  putLe16(at, value);
  putLe16(at + 2, value >> 16);
}

uint32_t getLe16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }

}  // namespace

int32_t kovamxf_audio_build_wav_header(uint8_t** header_out, uint32_t* size_out, kovamxf_file_t* file) {
  if (!header_out || !size_out || !file) {
    kovamxf_log(0, "Error: %s called with NULL pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* header = static_cast<uint8_t*>(std::malloc(KOVAMXF_WAV_HEADER_SIZE));
  *header_out = header;
  if (!header) {
    kovamxf_log(0, "Error: %s could not allocate buffer for WAV header", __func__);
    return KOVAMXF_ERR_ALLOC;
  }
  // The caller already holds the block by now and has to free it even when a check below fails.
  const uint32_t numerator = file->audio_rate[0];
  const uint32_t denominator = file->audio_rate[1];
  if (denominator == 0) {
    kovamxf_log(0, "Error: %s found sample rate denominator == 0", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  const uint32_t bits = file->bits_per_sample;
  // A sample takes whole bytes: 20-bit sound is stored in three.
  const uint32_t block_align = (bits + 7) / 8;
  // For 24-bit sound at a rate of 48000/1 this is 3 * 48000 = 144000.
  const uint64_t byte_rate = uint64_t(block_align) * numerator / denominator;
  if (bits == 0 || bits > 0xffff || block_align > 0xffff || byte_rate > 0xffffffffu) {
    kovamxf_log(0, "Error: %s found unusable quantization of %u bits", __func__, bits);
    return KOVAMXF_ERR_INVALID;
  }
  std::memcpy(header, "RIFF", 4);
  putLe32(header + 4, 0);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putLe32(header + 16, 16);
  // Format 1 is PCM; the channel count of 1 follows it.
  putLe16(header + 20, 1);
  putLe16(header + 22, 1);
  putLe32(header + 24, numerator / denominator);
  putLe32(header + 28, uint32_t(byte_rate));
  putLe16(header + 32, block_align);
  putLe16(header + 34, bits);
  std::memcpy(header + 36, "data", 4);
  putLe32(header + 40, 0);
  *size_out = KOVAMXF_WAV_HEADER_SIZE;
  return 0;
}

int32_t kovamxf_audio_update_wav_sample_count(uint8_t* header, uint32_t header_size, uint64_t sample_count) {
  if (!header) {
    kovamxf_log(0, "Error: %s called with NULL pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  const uint64_t frame_bytes = uint64_t(getLe16(header + 22)) * getLe16(header + 32);
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 for this header. With
  // 3-byte samples the limit is (4294967295 - 36) / 3 = 1431655753 samples.
  const uint64_t riff_overhead = uint64_t(header_size) - 8;
  // A wrapped size would make every reader stop early or read past the data.
  if (header_size < 8 || (frame_bytes && sample_count > (0xffffffffu - riff_overhead) / frame_bytes)) {
    kovamxf_log(0, "Error: %s: %llu samples do not fit a WAV file", __func__,
                static_cast<unsigned long long>(sample_count));
    return KOVAMXF_ERR_PARAM;
  }
  // 48000 samples of 3 bytes give a data size of 144000 and a RIFF size of 144036.
  const uint64_t data_size = frame_bytes * sample_count;
  putLe32(header + 40, uint32_t(data_size));
  putLe32(header + 4, uint32_t(data_size + riff_overhead));
  return 0;
}
