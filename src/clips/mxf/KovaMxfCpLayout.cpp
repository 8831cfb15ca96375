// Where everything of a content package goes: the header part, the picture
// item, the sound elements and the data element, from the configuration.
#include <cinttypes>

#include "clips/mxf/KovaMxfBuilder.h"

namespace {

// The sum of what system_item writes: 16 + 4 + 57 bytes for the first pack and 16 + 4 + 67 for the
// package metadata set. The two must change together.
constexpr uint32_t kSystemItemLength = 164;
// Offset of the first checksum value: 164 for the system item, 20 for the checksum set's key and
// length, 12 for the fields ahead of the values.
constexpr uint32_t kChecksumElementStart = 196;
// The smallest fill item is a 16-byte key and a 4-byte length. Rounding with this gap keeps
// Writer::fill from meeting a remainder it cannot fill.
constexpr uint32_t kMinimumGap = 20;

uint32_t rounded(uint32_t value, uint32_t alignment, uint32_t minimum_gap) {
  kovamxf_align_size32(&value, alignment, minimum_gap);
  return value;
}

// Checksum slots: one for the picture, one per channel.
uint32_t checksum_slots(const kovamxf_cp_config_t& c) {
  // Capability 0x20 gives the picture slot and 0x40 the channel slots, so 0x60 with 8 channels
  // makes 9. checksum_element computes the same count, and the header length relies on both
  // agreeing.
  return ((c.encoder_capabilities & 0x20) ? 1 : 0) + ((c.encoder_capabilities & 0x40) ? c.audio_channels : 0);
}

// The step for the header and data parts: whole frame alignment units when rounding to the frame
// is on, otherwise the KAG.
uint32_t frame_or_kag(const kovamxf_cp_config_t& c) {
  return (c.cp_flags & KOVAMXF_CP_FLAG_ROUND_TO_FRAME) ? c.frame_alignment : c.alignment_size;
}

uint32_t picture_ber_size(const kovamxf_builder_t& b, uint64_t picture_bytes) {
  const kovamxf_cp_config_t& c = b.config;
  if (c.video_container == KOVAMXF_VIDEO_MPEG) return 4;
  if (c.video_container == KOVAMXF_VIDEO_PRORES) return 5;
  uint32_t start = c.encoder_start_alignment ? c.encoder_start_alignment : 1;
  // The field width has to be fixed before the padding around the picture is known, so the length
  // is taken with up to twice the largest start padding. With a start alignment of 4096 that adds
  // 8190 bytes. An alignment of 0 counts as 1, which keeps start - 1 from wrapping.
  uint32_t size = kovamxf_minimum_ber_field_length(picture_bytes + 2 * uint64_t(start - 1));
  return size < 4 ? 4 : size;
}

// The sizes are cleared first, so a clip without AES3 sound or without channels leaves with an
// empty sound region and success.
int32_t sound_layout(kovamxf_builder_t* b) {
  kovamxf_cp_config_t& c = b->config;
  kovamxf_cp_layout_t& s = c.sizes;
  s.audio_channel = s.audio_data = s.audio_hdr = 0;
  if (c.sound_container != KOVAMXF_AUDIO_AES3 || c.audio_channels == 0) return 0;
  kovamxf_audio_sequence_t sequence{};
  const uint32_t rate[2] = {b->audio_rate, 1};
  if (int32_t r = kovamxf_setup_audio_sample_sequence(&sequence, rate, c.edit_rate)) return r;
  // When the samples per frame vary, the slot is made for the larger count. A base of 1601 with a
  // non-empty sequence gives 1602, and every frame then fits the same slot.
  uint32_t samples = sequence.base + (sequence.length ? 1 : 0);
  // For 24 bits and 1602 samples this is 4806 bytes of sound plus 20 for key and length, 4826
  // before rounding to the KAG.
  s.audio_channel = rounded(b->audio_bits * samples / 8 + 20, c.alignment_size, kMinimumGap);
  s.audio_data = c.audio_channels * s.audio_channel;
  if (c.cp_flags & KOVAMXF_CP_FLAG_ROUND_TO_FRAME) s.audio_data = rounded(s.audio_data, c.frame_alignment, 0);
  s.audio_hdr = 20;
  c.audio_bits = b->audio_bits;
  return 0;
}

// A raw Bayer package has the same size in every frame; a data element
// follows the sound region and belongs to the package, so the edit unit
// covers it too.
void fixed_size_layout(kovamxf_cp_config_t& c) {
  kovamxf_cp_layout_t& s = c.sizes;
  uint32_t e = s.cp_hdr + s.video_hdr + s.video_data;
  // Padding from the end of the picture to the encoder's end alignment. An end at 10000 with an
  // alignment of 4096 rounds to 12288 and leaves a tail of 2288.
  c.picture_tail = rounded(e, c.encoder_end_alignment, 0) - e;
  uint32_t end = rounded(e + c.picture_tail, c.alignment_size, kMinimumGap);
  // Computed here because the caller stores sizes.cp_data only after this function returns.
  uint32_t data = uint32_t(kovamxf_calculate_cp_data_length(&c));
  s.cp_len = rounded(end + s.audio_data, c.frame_alignment, kMinimumGap) + data;
  // Sound is placed backwards from the end of the rounded part, so padding falls between picture
  // and sound. If the picture ends at 12288, sound takes 8192 and the rounded part is 24576, sound
  // starts at 16384. An offset of 0 means no sound.
  s.audio_offset = s.audio_data ? s.cp_len - data - s.audio_data : 0;
}

}  // namespace

// Length of the header part including its closing fill. A result of 0 reports alignments that do
// not work together, and kovamxfb_cp_data_calculate and kovamxf_create_cp_template both turn it
// into KOVAMXF_ERR_INVALID.
int32_t kovamxf_calculate_cp_header_length(const kovamxf_cp_config_t* config) {
  if (!config) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  const kovamxf_cp_config_t& c = *config;
  uint32_t a = frame_or_kag(c);
  uint32_t v = 0;
  if (c.cp_flags & KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV) {
    v = c.sizes.video_hdr;
    if (v == 0) {
      kovamxf_log(0, "%s: when KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV is used, sizes.video_hdr has to be set first",
                  __func__);
      return 0;
    }
    // The larger alignment wins. When the encoder's is not larger it must divide the other one,
    // and the test for 0 comes before the modulo to avoid a division by zero.
    if (c.encoder_start_alignment > a) {
      a = c.encoder_start_alignment;
    } else if (c.encoder_start_alignment == 0 || a % c.encoder_start_alignment) {
      kovamxf_log(0, "%s: alignment_size and encoder_start_alignment do not match (%u, %u)", __func__, a,
                  c.encoder_start_alignment);
      return 0;
    }
  }
  uint32_t length = kSystemItemLength;
  // Checksums and per-frame metadata sit in the header part in mode 0 only. Mode 1 moves the
  // metadata to the data element.
  if (c.metadata_mode == 0) {
    if (uint32_t g = checksum_slots(c)) length = kChecksumElementStart + 4 * g;
    const uint32_t* r = c.metadata_reserves;
    uint32_t lens = (r[17] || r[18]) ? r[18] + 24 + r[17] : 0;
    uint32_t camera = r[19] ? r[19] + 20 : 0;
    // 23 covers the set's key and length and the first element's tag and length, and a second
    // element adds 3 more. Reserves of 256, 100 and 200 for types 17 to 19 give lens 380 and
    // camera 220, so 626 bytes, just what picture_metadata writes.
    if (lens + camera) length += 23 + lens + camera + ((lens && camera) ? 3 : 0);
  }
  // The picture's key and length are counted while rounding and then taken off, which puts the
  // essence itself on the boundary. With v = 21, a length of 164 and an alignment of 512, the
  // header becomes 491 and the picture bytes start at 512.
  return int32_t(rounded(v + length, a, kMinimumGap) - v);
}

int32_t kovamxf_calculate_cp_data_length(const kovamxf_cp_config_t* config) {
  if (!config) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  const kovamxf_cp_config_t& c = *config;
  if (c.metadata_mode != 1) return 0;
  const uint32_t* r = c.metadata_reserves;
  // 56 is the data element's key and length plus the generation UID item of 36 bytes. The terms
  // mirror data_element, where the type 22 item carries 20 bytes more for its label, hence 40.
  uint32_t length = 56 + (r[20] ? r[20] + 20 : 0) + (r[21] ? r[21] + 20 : 0) + (r[22] ? r[22] + 40 : 0);
  return int32_t(rounded(length, frame_or_kag(c), kMinimumGap));
}

// Fills config.sizes in a fixed order, since each step reads earlier ones: BER width, picture
// header, header part, start padding, sound, then the whole package for raw pictures.
int32_t kovamxfb_cp_data_calculate(kovamxf_builder_t* builder) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = kovamxfb_check_prerequisites(builder)) return r;
  kovamxf_cp_config_t& c = builder->config;
  if (builder->user_flags & KOVAMXFB_ROUND_TO_FRAME) c.cp_flags |= KOVAMXF_CP_FLAG_ROUND_TO_FRAME;
  if (c.video_container == KOVAMXF_VIDEO_PRORES && c.encoder_start_alignment > 1)
    c.cp_flags |= KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV;
  if (c.video_container == KOVAMXF_VIDEO_MPEG) c.cp_flags |= KOVAMXF_CP_FLAG_MPEG;
  // The flag is cleared as well as set, so a repeated calculation does not keep checksums that the
  // capabilities no longer ask for.
  if (c.encoder_capabilities & 0x60)
    c.cp_flags |= KOVAMXF_CP_FLAG_CHECKSUMS;
  else
    c.cp_flags &= ~KOVAMXF_CP_FLAG_CHECKSUMS;
  c.audio_flag = c.audio_channels != 0;

  kovamxf_cp_layout_t& s = c.sizes;
  s = kovamxf_cp_layout_t{};
  uint64_t picture = 0;
  if (c.video_container == KOVAMXF_VIDEO_KOVARAW) {
    // The product is formed in 64 bits. 4096 x 2160 at 12 bits gives 13271040 bytes. The limit of
    // half the 32-bit range leaves headroom for the headers, sound and padding added later.
    picture = uint64_t(builder->stored_width) * builder->stored_height * builder->bit_depth / 8;
    if (picture > UINT32_MAX / 2) {
      kovamxf_log(0, "%s: picture of %" PRIu64 " bytes too large", __func__, picture);
      return KOVAMXF_ERR_RANGE;
    }
    s.video_data = uint32_t(picture);
  }
  s.video_ber = picture_ber_size(*builder, picture);
  // Must be set before the header length is calculated, which reads it when the essence is aligned
  // and returns 0 if it is missing.
  s.video_hdr = 16 + s.video_ber;
  c.picture_lead = c.picture_tail = 0;
  s.cp_hdr = uint32_t(kovamxf_calculate_cp_header_length(&c));
  if (s.cp_hdr == 0) return KOVAMXF_ERR_INVALID;
  if (!(c.cp_flags & KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV)) {
    // Without essence alignment in the header part, the padding is counted into the picture
    // header. A header part of 512, a picture header of 20 and an alignment of 4096 give video_hdr
    // 3584 and a picture_lead of 3564.
    uint32_t x = rounded(s.cp_hdr + s.video_hdr, c.encoder_start_alignment, 0);
    s.video_hdr = x - s.cp_hdr;
    c.picture_lead = s.video_hdr - (16 + s.video_ber);
  }
  if (int32_t r = sound_layout(builder)) return r;
  if (c.video_container == KOVAMXF_VIDEO_KOVARAW) fixed_size_layout(c);
  s.cp_data = uint32_t(kovamxf_calculate_cp_data_length(&c));
  // Set only once every step has succeeded. kovamxfb_cp_sizes takes this bit as the sign that the
  // sizes can be used without calculating them.
  builder->config_bits |= KOVAMXFB_LAYOUT;
  return 0;
}

int32_t kovamxfb_cp_sizes(kovamxf_builder_t* builder, kovamxf_cp_layout_t* sizes) {
  if (!builder || !sizes) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!(builder->config_bits & KOVAMXFB_LAYOUT))
    if (int32_t r = kovamxfb_cp_data_calculate(builder)) return r;
  *sizes = builder->config.sizes;
  return 0;
}

// There is no error code here: 0 stands for every failure, including a frame too large for the
// 32-bit arithmetic.
uint32_t kovamxfb_estimate_frame_size(kovamxf_builder_t* builder) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return 0;
  }
  if (kovamxfb_check_prerequisites(builder)) {
    kovamxf_log(0, "%s: called too early", __func__);
    return 0;
  }
  kovamxf_cp_layout_t sizes{};
  if (kovamxfb_cp_sizes(builder, &sizes)) return 0;
  const kovamxf_cp_config_t& c = builder->config;
  // Bits per frame. For compressed pictures it is the rate divided by frames per second: 250000000
  // bits at 25/1 give 10000000, so 1250000 bytes.
  uint64_t bits = c.video_container == KOVAMXF_VIDEO_KOVARAW
                      ? uint64_t(builder->stored_width) * builder->stored_height * builder->bit_depth
                      : builder->average_rate * c.edit_rate[1] / c.edit_rate[0];
  uint32_t header = sizes.cp_hdr + 20;
  if (!(c.cp_flags & KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV))
    header = rounded(header, c.encoder_start_alignment, 0);
  uint64_t size = bits / 8 + header;
  if (size > UINT32_MAX / 2) return 0;
  uint32_t x = rounded(uint32_t(size), c.encoder_end_alignment, 0) + sizes.audio_data;
  // The data element is added after the frame rounding, as in fixed_size_layout, because its own
  // length is already rounded.
  return rounded(x, c.frame_alignment, kMinimumGap) + sizes.cp_data;
}
