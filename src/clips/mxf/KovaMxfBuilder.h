#pragma once
// The record a client describes a clip on before a write handle is created
// from it, and the content-package configuration it fills.
#include <cstdint>
#include <vector>

#include "clips/mxf/kovamxf.h"

constexpr uint32_t KOVAMXF_METADATA_TYPES = 23;
constexpr uint32_t KOVAMXF_CREATOR_UNITS = 64;

// Configuration bits, one per setter.
enum : uint32_t {
  KOVAMXFB_CREATED = 0x1,
  KOVAMXFB_ALIGNMENT = 0x2,
  KOVAMXFB_CREATOR = 0x4,
  KOVAMXFB_SOUND = 0x8,
  KOVAMXFB_ESSENCE = 0x10,
  KOVAMXFB_AUDIO_PARAMS = 0x20,
  KOVAMXFB_CONTAINER_RES = 0x40,
  KOVAMXFB_SENSOR_RES = 0x80,
  KOVAMXFB_DISPLAY_RES = 0x100,
  KOVAMXFB_BIT_DEPTH = 0x200,
  KOVAMXFB_ASPECT_RATIO = 0x400,
  KOVAMXFB_ENCODER_ALIGNMENT = 0x800,
  KOVAMXFB_BAYER_PATTERN = 0x1000,
  KOVAMXFB_SCANNING_DIRECTION = 0x2000,
  KOVAMXFB_FRAMERATE = 0x4000,
  KOVAMXFB_CALLBACKS = 0x8000,
  KOVAMXFB_AVERAGE_RATE = 0x10000,
  KOVAMXFB_CODING_LABEL = 0x20000,
  KOVAMXFB_TRANSFER_LABEL = 0x40000,
  KOVAMXFB_PRIMARIES_LABEL = 0x80000,
  KOVAMXFB_EQUATIONS_LABEL = 0x100000,
  KOVAMXFB_LAYOUT = 0x200000,
  KOVAMXFB_TEMPLATE = 0x400000,
};

// User flags.
enum : uint32_t {
  KOVAMXFB_INDEX_IN_HEADER = 0x01,
  KOVAMXFB_LINEAR_WRITE = 0x02,
  KOVAMXFB_RAW_MAPPING = 0x04,
  KOVAMXFB_RDD18_METADATA = 0x08,
  KOVAMXFB_ROUND_TO_FRAME = 0x10,
};

// Content-package flags.
enum : uint32_t {
  KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV = 0x01,
  KOVAMXF_CP_FLAG_CHECKSUMS = 0x02,
  KOVAMXF_CP_FLAG_MPEG = 0x08,
  KOVAMXF_CP_FLAG_ROUND_TO_FRAME = 0x10,
};

// The content-package sizes the layout computes, as clients receive them.
struct kovamxf_cp_layout_t {
  uint32_t cp_len;         // whole package when every frame has the same size, else 0
  uint32_t cp_hdr;         // system item, checksum and metadata elements, filler
  uint32_t video_ber;      // BER length field of the picture item
  uint32_t video_hdr;      // picture key, length and lead padding
  uint32_t video_data;     // raw picture bytes per frame, else 0
  uint32_t audio_offset;   // sound region in a fixed-size package, else 0
  uint32_t audio_hdr;      // key and length of one sound element
  uint32_t audio_channel;  // bytes per channel element
  uint32_t audio_data;     // the whole sound region
  uint32_t cp_data;        // the separate data element
};
static_assert(sizeof(kovamxf_cp_layout_t) == 40);

struct kovamxf_cp_config_t {
  uint32_t alignment_size;
  uint32_t frame_alignment;
  uint32_t encoder_start_alignment;
  uint32_t encoder_end_alignment;
  uint32_t picture_lead;
  uint32_t picture_tail;
  uint32_t timecode_offset;
  uint32_t continuity_offset;
  uint32_t umid_offset;
  uint32_t checksum_offset;
  uint32_t encoder_capabilities;
  uint32_t audio_channels;
  uint32_t picture_elements;
  uint32_t data_element;
  uint32_t video_container;
  uint32_t sound_container;
  const kovamxf_ul_entry_t* video_wrapping_key;
  uint32_t cp_flags;
  uint32_t edit_rate[2];
  uint32_t metadata_reserves[KOVAMXF_METADATA_TYPES];
  uint32_t frame_metadata_positions[3];
  uint32_t audio_flag;
  uint32_t audio_bits;
  uint32_t metadata_mode;
  uint32_t generation_uid_offset;
  kovamxf_cp_layout_t sizes;
};

// The bytes that are the same in every content package: the header part and
// the data element, built once and copied into each frame.
struct kovamxf_cp_template_t {
  uint8_t* header = nullptr;
  uint64_t header_length = 0;
  uint8_t* data = nullptr;  // behind the header in the same allocation
  uint64_t data_length = 0;
  uint32_t references = 1;
};
void kovamxf_cp_template_free(kovamxf_cp_template_t* cp_template);

// A name of the writing application as UTF-16BE code units.
struct kovamxf_creator_string_t {
  uint32_t length;  // code units
  uint8_t units[2 * KOVAMXF_CREATOR_UNITS];
};

struct kovamxf_builder_t {
  uint32_t user_flags;
  uint32_t config_bits;
  kovamxf_creator_string_t company, product, version;
  uint8_t product_uid[16];
  uint8_t product_version[8];
  kovamxf_cp_config_t config;
  const uint8_t* coding_label;
  const uint8_t* transfer_label;
  const uint8_t* primaries_label;
  const uint8_t* equations_label;
  uint32_t aspect_ratio[2];
  uint32_t frame_layout, drop_frame;
  uint32_t stored_width, stored_height;
  uint32_t sampled_width, sampled_height, sampled_x, sampled_y;
  uint32_t display_width, display_height, display_x, display_y;
  uint32_t bayer_pattern;
  uint32_t bit_depth;
  uint32_t scanning_direction;
  uint32_t audio_rate;
  uint32_t audio_bits;
  kovamxf_callbacks_t callbacks;
  uint64_t average_rate;
  uint32_t frame_limit;
  uint32_t partition_duration;
  uint32_t metadata_scheme;
  kovamxf_cp_template_t* cp_template;
  kovamxf_cp_config_t template_config;  // the configuration the template was built for
  // The header-metadata history of an earlier file (generations).
  std::vector<uint8_t> history;
  uint32_t history_generations;
  uint32_t history_primer_size;
};
// A template record of its own with one reference; null with the static pool,
// whose configurations each hold one.
kovamxf_cp_template_t* kovamxf_shared_buffer_new();
// Drops one reference on a shared template and frees it with the last one
// (a pool configuration's record stays in its slot).
void kovamxf_shared_buffer_release(kovamxf_cp_template_t* cp_template);
// The writer's configuration record: from the heap, or the first free slot of
// the static pool (null when all are in use).
kovamxf_builder_t* kovamxf_config_alloc();
void kovamxf_config_free(kovamxf_builder_t* config);
namespace kovamxf_detail {
// Zeroed room for a template's bytes: a pool configuration's record gets its
// slot's buffer (null when size is larger), any other the heap's.
uint8_t* shared_buffer_storage(kovamxf_cp_template_t* record, uint64_t size);
// Frees what shared_buffer_storage gave the record, unless a slot holds it.
void shared_buffer_storage_free(kovamxf_cp_template_t* record);
}  // namespace kovamxf_detail
