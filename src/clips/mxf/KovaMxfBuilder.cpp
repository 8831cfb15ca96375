// The configuration builder: a client describes the clip here, setter by
// setter, before a write handle is created from it.
#include <cstring>

#include "clips/mxf/KovaMxfBuilder.h"

namespace {

// Settings that depend on the essence types: choosing them again clears
// these bits, and the audio and picture settings must be given anew.
constexpr uint32_t kKeptOnEssenceChange = 0xFF9FC017;
// The alignment a new builder starts with; like any value given later, it must be a power of two.
constexpr uint32_t kDefaultKag = 512;

// Returns true for a null pointer, so a setter can test and leave in one line. The caller passes
// its own __func__, as the one in here would name this helper in the log.
bool null_builder(const void* pointer, const char* function) {
  if (pointer) return false;
  kovamxf_log(0, "%s: called with 0 pointer", function);
  return true;
}

// Subtracting one flips the lowest set bit and those below it, so the AND is zero only for a
// single bit: 512 & 511 is 0, but 768 & 767 is 512. Zero is refused separately.
bool power_of_two(uint32_t value) { return value && !(value & (value - 1)); }

// The next code point of a UTF-8 string; a malformed sequence counts as one
// replacement character for its first byte.
uint32_t next_code_point(const unsigned char*& p) {
  constexpr uint32_t kReplacement = 0xFFFD;
  // The pointer moves past the lead byte at once and past the rest only when the whole sequence is
  // valid. After a malformed one, decoding resumes at the very next byte.
  unsigned lead = *p++;
  if (lead < 0x80) return lead;
  // Stray continuation bytes and the leads 0xC0 and 0xC1 get 0 here. Leads above 0xF4 get 2, which
  // is why the next line tests for them again.
  unsigned extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
  if (extra == 0 || lead > 0xF4) return kReplacement;
  // The shift leaves the lead's payload bits: 5, 4 or 3 of them for 1, 2 or 3 further bytes. E2 82
  // AC starts as 2 and ends as 0x20AC.
  uint32_t value = lead & (0x3F >> extra);
  for (unsigned i = 0; i < extra; ++i) {
    // The string's closing zero fails this test too, so a sequence cut short never reads beyond
    // the end.
    if ((p[i] & 0xC0) != 0x80) return kReplacement;
    value = value << 6 | (p[i] & 0x3F);
  }
  static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as E0 80 80 for a value below 0x800, values past the Unicode
  // range, and surrogates, which would otherwise be stored as lone halves.
  if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  p += extra;
  return value;
}

// Appends one unit, high byte first. The length counts units, not bytes, and the caller must have
// checked that there is room.
void put_unit(kovamxf_creator_string_t* out, uint32_t unit) {
  out->units[2 * out->length] = uint8_t(unit >> 8);
  out->units[2 * out->length + 1] = uint8_t(unit);
  ++out->length;
}

// Stores a UTF-8 name as at most 64 UTF-16BE code units, never half a pair.
void store_creator(kovamxf_creator_string_t* out, const char* text) {
  // Clearing first resets the length as well and leaves zeros after the last unit; a null text
  // thus gives an empty name.
  std::memset(out, 0, sizeof *out);
  if (!text) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t c = next_code_point(p);
    if (c < 0x10000) {
      if (out->length + 1 > KOVAMXF_CREATOR_UNITS) return;
      put_unit(out, c);
    } else {
      // A character outside the basic plane needs two units. With 63 of 64 used the name ends here
      // rather than with half a pair.
      if (out->length + 2 > KOVAMXF_CREATOR_UNITS) return;
      // For U+1F600 the remainder is 0xF600, which gives the units D83D and DE00.
      c -= 0x10000;
      put_unit(out, 0xD800 | (c >> 10));
      put_unit(out, 0xDC00 | (c & 0x3FF));
    }
  }
}

// Keeps the caller's pointer, not a copy, so the label's bytes must stay in place for as long as
// the builder's label is used. The builder is tested before the slot is written, because the slot
// is null when the builder is.
int32_t set_label(kovamxf_builder_t* builder, const uint8_t* label, const uint8_t** slot, uint32_t bit,
                  const char* function) {
  if (null_builder(builder, function) || null_builder(label, function)) return KOVAMXF_ERR_PARAM;
  *slot = label;
  builder->config_bits |= bit;
  return 0;
}

}  // namespace

// The caller owns the result and gives it back to kovamxf_builder_destroy. As the setters run,
// most of them add a bit to config_bits to record that their setting was given.
kovamxf_builder_t* kovamxf_builder_create() {
  kovamxf_builder_t* builder = kovamxf_config_alloc();
  if (!builder) {
    kovamxf_log(0, "%s: could not allocate builder", __func__);
    return nullptr;
  }
  builder->config_bits = KOVAMXFB_CREATED;
  builder->config.alignment_size = kDefaultKag;
  builder->config.picture_elements = 1;
  return builder;
}

// Null is accepted. The template is released first, since its pointer is lost once the builder is
// freed.
void kovamxf_builder_destroy(kovamxf_builder_t* builder) {
  if (!builder) return;
  kovamxf_shared_buffer_release(builder->cp_template);
  kovamxf_config_free(builder);
}

// Zero is allowed for frame_alignment but not for kag. A refused call leaves the builder as it
// was.
int32_t kovamxfb_alignment_sizes(kovamxf_builder_t* builder, uint32_t kag, uint32_t frame_alignment) {
  if (null_builder(builder, __func__)) return KOVAMXF_ERR_PARAM;
  // Every alignment in the writer rounds with a bit mask.
  if (!power_of_two(kag) || (frame_alignment && !power_of_two(frame_alignment))) {
    kovamxf_log(0, "%s: alignments must be powers of two (%u, %u)", __func__, kag, frame_alignment);
    return KOVAMXF_ERR_RANGE;
  }
  builder->config.alignment_size = kag;
  builder->config.frame_alignment = frame_alignment;
  builder->config_bits |= KOVAMXFB_ALIGNMENT;
  return 0;
}

void kovamxfb_average_rate(kovamxf_builder_t* builder, uint64_t bits_per_second) {
  if (null_builder(builder, __func__)) return;
  builder->average_rate = bits_per_second;
  builder->config_bits |= KOVAMXFB_AVERAGE_RATE;
}

// The names are converted and the identifiers copied at once, so the caller's memory is not needed
// afterwards. A null name becomes empty; product_uid must have 16 bytes and product_version 8, and
// null leaves zeros.
int32_t kovamxfb_creator_cstr(kovamxf_builder_t* builder, const char* company, const char* product,
                              const char* version, const uint8_t* product_uid, const uint8_t* product_version) {
  if (null_builder(builder, __func__)) return KOVAMXF_ERR_PARAM;
  store_creator(&builder->company, company);
  store_creator(&builder->product, product);
  store_creator(&builder->version, version);
  std::memset(builder->product_uid, 0, sizeof builder->product_uid);
  std::memset(builder->product_version, 0, sizeof builder->product_version);
  if (product_uid) std::memcpy(builder->product_uid, product_uid, 16);
  if (product_version) std::memcpy(builder->product_version, product_version, 8);
  builder->config_bits |= KOVAMXFB_CREATOR;
  return 0;
}

// Call this before the bit depth and encoder alignment setters, which look at the picture type
// chosen here, and before the settings that a new choice clears. An unknown picture type is
// refused before anything changes.
int32_t kovamxfb_essence_types(kovamxf_builder_t* builder, uint32_t video, uint32_t sound) {
  if (null_builder(builder, __func__)) return KOVAMXF_ERR_PARAM;
  if (video != KOVAMXF_VIDEO_KOVARAW && video != KOVAMXF_VIDEO_MPEG && video != KOVAMXF_VIDEO_PRORES) {
    kovamxf_log(0, "%s: invalid picture essence container", __func__);
    return KOVAMXF_ERR_RANGE;
  }
  if (builder->config_bits & KOVAMXFB_TEMPLATE) {
    kovamxf_shared_buffer_release(builder->cp_template);
    // Without this, kovamxf_builder_destroy would release the same buffer a second time.
    builder->cp_template = nullptr;
  }
  builder->config_bits &= kKeptOnEssenceChange;
  builder->config.sound_container = sound;
  if (sound == KOVAMXF_AUDIO_NONE) {
    builder->config.audio_flag = 0;
    builder->config.audio_channels = 0;
  } else if (sound == KOVAMXF_AUDIO_AES3) {
    builder->config_bits |= KOVAMXFB_SOUND;
    builder->config.audio_flag = 1;
  } else {
    kovamxf_log(0, "%s: invalid sound essence container", __func__);
    return KOVAMXF_ERR_RANGE;
  }
  builder->config.video_container = video;
  if (video == KOVAMXF_VIDEO_MPEG) builder->bit_depth = 8;
  builder->config.picture_elements = 1;
  // Both helpers run after the essence types are stored in the config. kovamxfb_set_user_flags
  // runs them as well, so a later change of the flags is also taken up.
  if (int32_t r = kovamxfb_metadata_scheme_select(builder)) return r;
  if (int32_t r = kovamxf_cp_data_set_video_wrapping_key(&builder->config, builder->user_flags & KOVAMXFB_RAW_MAPPING))
    return r;
  builder->config_bits |= KOVAMXFB_ESSENCE;
  return 0;
}

// The rate is kept as a fraction, 30000 and 1001 for 29.97, so that no rounding enters the config.
void kovamxfb_framerate(kovamxf_builder_t* builder, uint32_t numerator, uint32_t denominator, uint32_t frame_layout,
                        uint32_t drop_frame) {
  if (null_builder(builder, __func__)) return;
  builder->config.edit_rate[0] = numerator;
  builder->config.edit_rate[1] = denominator;
  builder->frame_layout = frame_layout;
  builder->drop_frame = drop_frame;
  builder->config_bits |= KOVAMXFB_FRAMERATE;
}

// For MPEG the depth argument is ignored and 8 is stored.
void kovamxfb_video_bit_depth(kovamxf_builder_t* builder, uint32_t depth) {
  if (null_builder(builder, __func__)) return;
  builder->bit_depth = builder->config.video_container == KOVAMXF_VIDEO_MPEG ? 8 : depth;
  builder->config_bits |= KOVAMXFB_BIT_DEPTH;
}

void kovamxfb_video_container_res(kovamxf_builder_t* builder, uint32_t width, uint32_t height) {
  if (null_builder(builder, __func__)) return;
  builder->stored_width = width;
  builder->stored_height = height;
  builder->config_bits |= KOVAMXFB_CONTAINER_RES;
}

void kovamxfb_video_sensor_res(kovamxf_builder_t* builder, uint32_t width, uint32_t height) {
  if (null_builder(builder, __func__)) return;
  builder->sampled_width = width;
  builder->sampled_height = height;
  builder->config_bits |= KOVAMXFB_SENSOR_RES;
}

// Unlike the resolution, the offset sets no bit in config_bits, so nothing there tells whether it
// was given.
void kovamxfb_video_sensor_offset(kovamxf_builder_t* builder, uint32_t x, uint32_t y) {
  if (null_builder(builder, __func__)) return;
  builder->sampled_x = x;
  builder->sampled_y = y;
}

void kovamxfb_video_display_res(kovamxf_builder_t* builder, uint32_t width, uint32_t height) {
  if (null_builder(builder, __func__)) return;
  builder->display_width = width;
  builder->display_height = height;
  builder->config_bits |= KOVAMXFB_DISPLAY_RES;
}

void kovamxfb_video_display_offset(kovamxf_builder_t* builder, uint32_t x, uint32_t y) {
  if (null_builder(builder, __func__)) return;
  builder->display_x = x;
  builder->display_y = y;
}

// The ratio comes packed, its first number in the low 32 bits: 0x0000000900000010 is stored as 16
// and 9.
void kovamxfb_video_aspect_ratio(kovamxf_builder_t* builder, uint64_t ratio) {
  if (null_builder(builder, __func__)) return;
  builder->aspect_ratio[0] = uint32_t(ratio);
  builder->aspect_ratio[1] = uint32_t(ratio >> 32);
  builder->config_bits |= KOVAMXFB_ASPECT_RATIO;
}

void kovamxfb_encoder_capabilities(kovamxf_builder_t* builder, uint32_t capabilities) {
  if (null_builder(builder, __func__)) return;
  builder->config.encoder_capabilities = capabilities;
  // Either of the two bits turns checksums on. The flag is cleared otherwise, so that a second
  // call can also turn them off.
  if (capabilities & 0x60)
    builder->config.cp_flags |= KOVAMXF_CP_FLAG_CHECKSUMS;
  else
    builder->config.cp_flags &= ~KOVAMXF_CP_FLAG_CHECKSUMS;
}

void kovamxfb_video_encoder_alignment(kovamxf_builder_t* builder, uint32_t start, uint32_t end) {
  if (null_builder(builder, __func__)) return;
  // Cleared first, so a flag from an earlier call does not outlive new values. It comes back only
  // for ProRes with a start alignment above 1.
  builder->config.cp_flags &= ~KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV;
  builder->config.encoder_start_alignment = start;
  builder->config.encoder_end_alignment = end;
  if (builder->config.video_container == KOVAMXF_VIDEO_PRORES && start > 1)
    builder->config.cp_flags |= KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV;
  builder->config_bits |= KOVAMXFB_ENCODER_ALIGNMENT;
}

void kovamxfb_video_bayer_pattern(kovamxf_builder_t* builder, uint32_t pattern) {
  if (null_builder(builder, __func__)) return;
  // Stored all the same: file creation refuses it.
  if (pattern > 3) kovamxf_log(0, "%s: invalid bayer pattern enum %u", __func__, pattern);
  builder->bayer_pattern = pattern;
  builder->config_bits |= KOVAMXFB_BAYER_PATTERN;
}

void kovamxfb_video_scanning_direction(kovamxf_builder_t* builder, uint32_t direction) {
  if (null_builder(builder, __func__)) return;
  builder->scanning_direction = direction;
  builder->config_bits |= KOVAMXFB_SCANNING_DIRECTION;
}

void kovamxfb_metadata_reserve(kovamxf_builder_t* builder, uint32_t type, uint32_t size) {
  if (null_builder(builder, __func__)) return;
  // The type is an index into the reserves array. As nothing is returned, the log is the only sign
  // of a refused type.
  if (type >= KOVAMXF_METADATA_TYPES) {
    kovamxf_log(0, "%s: called with invalid type %lu", __func__, static_cast<unsigned long>(type));
    return;
  }
  builder->config.metadata_reserves[type] = size;
}

// The bit count is stored both in the config and in the builder, and the two must agree; the
// sample rate is kept in the builder alone.
void kovamxfb_audio_params(kovamxf_builder_t* builder, uint32_t channels, uint32_t sample_rate, uint32_t bits) {
  if (null_builder(builder, __func__)) return;
  builder->config.audio_channels = channels;
  builder->config.audio_bits = bits;
  builder->audio_rate = sample_rate;
  builder->audio_bits = bits;
  builder->config_bits |= KOVAMXFB_AUDIO_PARAMS;
}

// The write and get_uuid callbacks are required, resize and copy_out may be null, and media_alloc
// needs media_release with it. The table is copied, so the caller's struct may go away, but what
// its user pointer refers to is not copied.
int32_t kovamxfb_callbacks(kovamxf_builder_t* builder, const kovamxf_callbacks_t* callbacks) {
  if (null_builder(builder, __func__) || null_builder(callbacks, __func__)) return KOVAMXF_ERR_PARAM;
  if (!callbacks->write || !callbacks->get_uuid) {
    kovamxf_log(0, "%s: called with (void*) 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (callbacks->media_alloc && !callbacks->media_release) {
    kovamxf_log(0, "%s: release callback needed when alloc callback is given", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_callbacks_t& c = builder->callbacks;
  // Any field not copied below is left null or zero instead of keeping a value from an earlier
  // call.
  c = kovamxf_callbacks_t{};
  c.write = callbacks->write;
  c.resize = callbacks->resize;
  c.media_alloc = callbacks->media_alloc;
  c.media_release = callbacks->media_release;
  c.get_uuid = callbacks->get_uuid;
  c.copy_out = callbacks->copy_out;
  c.user = callbacks->user;
  c.min_io = callbacks->min_io;
  builder->config_bits |= KOVAMXFB_CALLBACKS;
  return 0;
}

int32_t kovamxfb_set_picture_coding_label(kovamxf_builder_t* builder, const uint8_t* label) {
  // The conditional avoids taking a member's address through a null builder; set_label then
  // reports the null.
  return set_label(builder, label, builder ? &builder->coding_label : nullptr, KOVAMXFB_CODING_LABEL, __func__);
}

int32_t kovamxfb_set_transfer_characteristic_label(kovamxf_builder_t* builder, const uint8_t* label) {
  return set_label(builder, label, builder ? &builder->transfer_label : nullptr, KOVAMXFB_TRANSFER_LABEL, __func__);
}

int32_t kovamxfb_set_color_primaries_label(kovamxf_builder_t* builder, const uint8_t* label) {
  return set_label(builder, label, builder ? &builder->primaries_label : nullptr, KOVAMXFB_PRIMARIES_LABEL,
                   __func__);
}

int32_t kovamxfb_set_coding_equations_label(kovamxf_builder_t* builder, const uint8_t* label) {
  return set_label(builder, label, builder ? &builder->equations_label : nullptr, KOVAMXFB_EQUATIONS_LABEL,
                   __func__);
}

int32_t kovamxfb_set_partition_duration(kovamxf_builder_t* builder, uint32_t duration) {
  if (null_builder(builder, __func__)) return KOVAMXF_ERR_PARAM;
  builder->partition_duration = duration;
  return 0;
}

int32_t kovamxfb_set_frame_limit(kovamxf_builder_t* builder, uint32_t frames) {
  if (null_builder(builder, __func__)) return KOVAMXF_ERR_PARAM;
  builder->frame_limit = frames;
  return 0;
}

// The flags replace the earlier set as a whole, so pass all that should hold. A forbidden pair is
// refused before anything is stored.
int32_t kovamxfb_set_user_flags(kovamxf_builder_t* builder, uint32_t flags) {
  if (null_builder(builder, __func__)) return KOVAMXF_ERR_PARAM;
  if ((flags & KOVAMXFB_INDEX_IN_HEADER) && (flags & KOVAMXFB_LINEAR_WRITE)) {
    kovamxf_log(0, "%s: can not combine \"index in header\" and \"pure linear write\" flags", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  builder->user_flags = flags;
  int32_t key = kovamxf_cp_data_set_video_wrapping_key(&builder->config, flags & KOVAMXFB_RAW_MAPPING);
  int32_t scheme = kovamxfb_metadata_scheme_select(builder);
  // Both helpers have run by now, even if the first failed. A negative result of the key step
  // wins, otherwise the scheme's result is returned.
  return key < 0 ? key : scheme;
}
