#pragma once
// The 44-byte RIFF/WAVE header of a mono PCM file holding one sound channel
// of an open MXF clip. Little-endian, unlike the rest of the clip.
#include <cstdint>

struct kovamxf_file_t;

constexpr uint32_t KOVAMXF_WAV_HEADER_SIZE = 44;

// Allocates (malloc) and fills the header from the clip's sound descriptor;
// the caller frees it. 0, -1 for a null argument, -3 when out of memory, -9
// for a sampling-rate denominator of 0 (the block is then the caller's,
// unfilled) or a quantization the format cannot carry.
int32_t kovamxf_audio_build_wav_header(uint8_t** header_out, uint32_t* size_out, kovamxf_file_t* file);

// Sets the data and RIFF sizes for sample_count samples of the one channel.
// 0, or -1 for a null header or sizes that do not fit the 32-bit fields.
int32_t kovamxf_audio_update_wav_sample_count(uint8_t* header, uint32_t header_size, uint64_t sample_count);
