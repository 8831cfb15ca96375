// Frame-wrapped sound: the sample sequence, samples per frame and where each
// channel's samples of a frame lie.
#include <cinttypes>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

// Splits the samples of a frame into a whole base and a repeating pattern of extra samples, which
// kovamxf_get_audio_samples reads back. At 48000 Hz and 30000/1001 a frame is 1601.6 samples long:
// base is 1601, and mask 0x15 adds one on frames 0, 2 and 4 of each five, so five frames hold 8008
// samples, exactly 5 x 1601.6.
int32_t kovamxf_setup_audio_sample_sequence(kovamxf_audio_sequence_t* sequence, const uint32_t* sample_rate,
                                            const uint32_t* edit_rate) {
  if (!sequence || !sample_rate || !edit_rate) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // These three values end up in divisors below.
  if (!sample_rate[1] || !edit_rate[0] || !edit_rate[1]) return KOVAMXF_ERR_RANGE;
  // The rate in thousandths, cut to a whole number: 30000/1001 gives 29970 and 24000/1001 gives
  // 23976.
  uint32_t key = uint32_t(uint64_t(edit_rate[0]) * 1000 / edit_rate[1]);
  uint32_t length = 0, mask = 0;
  switch (key) {
    // At 48000 Hz these rates give a whole number of samples, such as 2002 at 24000/1001 or 1920
    // at 25, so they need no pattern.
    case 23976: case 24000: case 25000: case 30000: case 48000: case 50000: case 60000: break;
    case 29970: length = 5; mask = 0x15; break;
    case 59940: length = 5; mask = 0x1b; break;
    default:
      kovamxf_log(0, "Error: %s does not know edit rate %u/%u", __func__, edit_rate[0], edit_rate[1]);
      return KOVAMXF_ERR_RANGE;
  }
  *sequence = kovamxf_audio_sequence_t{};
  // Multiplying before the one division loses only the final fraction, and 64 bits keep the
  // products from wrapping.
  sequence->base = uint32_t(uint64_t(sample_rate[0]) * edit_rate[1] / (uint64_t(sample_rate[1]) * edit_rate[0]));
  sequence->length = length;
  sequence->mask = mask;
  return 0;
}

int32_t kovamxf_get_audio_samples(kovamxf_file_t* file, uint64_t frame, uint32_t* samples) {
  if (!file || !samples) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (ensure_geometry(file) || !file->channels) {
    kovamxf_log(0, "Error: %s called for uninitialized file", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  // In the recovery state the duration does not bound the frame number.
  if (frame >= file->duration && !(file->state & KOVAMXF_STATE_RECOVERY)) {
    kovamxf_log(0, "Error: %s frame id out of range (%" PRIu64 ")", __func__, frame);
    return KOVAMXF_ERR_RANGE;
  }
  // Bit (frame modulo length) of the mask is the extra sample: with 0x15, frame 7 tests bit 2 and
  // gets one. A zero length must skip the modulo.
  const kovamxf_audio_sequence_t& s = file->audio_sequence;
  *samples = s.base + (s.length ? (s.mask >> (frame % s.length)) & 1 : 0);
  return 0;
}

// Sizes a channel for the longest frame of the sequence, so one value fits every frame. With base
// 1601, a pattern and 24 bits, that is 1602 x 3 + 20 = 4826 bytes before alignment.
uint32_t kovamxf_audio_channel_offset(const kovamxf_audio_sequence_t* sequence, uint32_t bits, uint32_t alignment) {
  if (!sequence) {
    kovamxf_log(0, "%s: called with zero pointer", __func__);
    return 0;
  }
  uint32_t size = bits * (sequence->base + (sequence->length ? 1 : 0)) / 8 + 20;
  kovamxf_align_size32(&size, alignment, 20);
  return size;
}

// The result counts from the start of the frame's content package and points past the sound item's
// key and length; kovamxf_get_audio_frame_span adds the package's own offset.
int32_t kovamxf_get_audio_relative_offset(kovamxf_file_t* file, uint64_t frame, uint32_t channel, uint64_t* offset) {
  if (!file || !offset) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  if (int32_t r = ensure_geometry(file)) return r;
  if (!file->audio_type || !file->channels) return KOVAMXF_ERR_NOT_AVAILABLE;
  if (channel >= file->channels) return KOVAMXF_ERR_RANGE;
  kovamxf_index_data_t index{};
  if (int32_t r = kovamxf_get_index_data(file, frame, &index)) return r;
  // The channel's delta entry follows the picture's; without one (and for
  // recovered frames) the channels lie a stride apart after the picture.
  uint32_t entry = file->picture_entry + 1 + channel;
  bool by_index = file->recovered.empty() && !file->recovery_limit && entry < file->delta_count;
  uint64_t delta = by_index ? file->deltas[entry].element_delta : uint64_t(channel) * file->sound_stride;
  *offset = file->sound_kl_size + delta + index.slice_offset;
  return 0;
}

// Gives the absolute file offset and byte count of one channel's samples in one frame. The outputs
// are written only once every step has succeeded.
int32_t kovamxf_get_audio_frame_span(kovamxf_file_t* file, uint64_t frame, uint32_t channel, uint64_t* offset,
                                     uint64_t* size) {
  if (!file || !offset || !size) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint64_t cp = 0, relative = 0;
  if (int32_t r = kovamxf_get_audio_relative_offset(file, frame, channel, &relative)) return r;
  if (int32_t r = kovamxf_get_cp_offset(file, frame, &cp)) return r;
  if (file->open_flags & KOVAMXF_OPEN_VERIFY) {
    const uint8_t* data = nullptr;
    uint64_t available = 0;
    // The relative offset already skips key and length, so sound_kl_size is taken off again to
    // reach the key.
    uint64_t item = cp + relative - file->sound_kl_size;
    if (int32_t r = read_scratch(file, item, 17, &data, &available, __func__)) return r;
    if (available < 17) return KOVAMXF_ERR_NO_KEY;
    if (int32_t r = kovamxf_check_key(data, file->sound_key)) return r;
  }
  // The size follows this frame's own sample count, not the channel stride: 1601 samples of 24
  // bits are 4803 bytes.
  uint32_t samples = 0;
  if (int32_t r = kovamxf_get_audio_samples(file, frame, &samples)) return r;
  *offset = cp + relative;
  *size = uint64_t(samples) * file->bits_per_sample / 8;
  return 0;
}

int32_t kovamxf_get_clip_audio_params(kovamxf_file_t* file, uint32_t* channels, uint32_t* sample_rate, uint32_t* bits,
                                      kovamxf_audio_sequence_t* sequence) {
  if (!file || !channels || !sample_rate || !bits) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!is_reader(file)) return KOVAMXF_ERR_NOT_AVAILABLE;
  if (int32_t r = ensure_geometry(file)) return r;
  *channels = file->channels;
  // The channel count is already stored here, so a caller can read it even when the clip has no
  // sound and the other outputs stay untouched.
  if (!file->audio_type || !file->channels) return KOVAMXF_ERR_NOT_AVAILABLE;
  *sample_rate = file->audio_rate[0];
  *bits = file->bits_per_sample;
  if (sequence) *sequence = file->audio_sequence;
  return 0;
}
