#pragma once
// The MXF library: a flat interface over one handle per open clip file. It
// never opens a file itself; every byte it reads comes through the client's
// callbacks. Every function returns a signed 32-bit code (0 success, negative
// failure, 1 "the file needs recovery") unless said otherwise.
#include <cstddef>
#include <cstdint>

struct kovamxf_file_t;
struct kovamxf_builder_t;
struct kovamxf_cp_config_t;
struct kovamxf_cp_layout_t;
struct kovamxf_cp_template_t;

// Codes (texts from kovamxf_error_text).
enum : int32_t {
  KOVAMXF_RECOVERY_NEEDED = 1,
  KOVAMXF_ERR_PARAM = -1,
  KOVAMXF_ERR_RANGE = -2,
  KOVAMXF_ERR_ALLOC = -3,
  KOVAMXF_ERR_READ = -4,
  KOVAMXF_ERR_NO_MXF = -5,
  KOVAMXF_ERR_NO_MATCH = -6,
  KOVAMXF_ERR_NO_KEY = -7,
  KOVAMXF_ERR_BER = -8,
  KOVAMXF_ERR_INVALID = -9,
  KOVAMXF_ERR_NOT_INIT = -10,
  KOVAMXF_ERR_NOT_AVAILABLE = -11,
  KOVAMXF_ERR_NO_SPACE = -12,
  KOVAMXF_ERR_NOT_SUPPORTED = -13,
  KOVAMXF_ERR_MODE = -14,
  KOVAMXF_ERR_INTERNAL = -15,
  KOVAMXF_ERR_BUSY = -16,
  KOVAMXF_ERR_NOT_IMPLEMENTED = -17,
  KOVAMXF_ERR_WRITE = -18,
  KOVAMXF_ERR_DURATION = -19,
};

constexpr uint32_t KOVAMXF_SCRATCH_BUFFER_SIZE = 131072;

// Open flags.
constexpr uint32_t KOVAMXF_OPEN_ALLOW_RECOVERY = 1u << 0;
constexpr uint32_t KOVAMXF_OPEN_VERIFY = 1u << 1;
constexpr uint32_t KOVAMXF_OPEN_ACCEPT_COMPRESSED = 1u << 2;
constexpr uint32_t KOVAMXF_OPEN_SKIP_DAMAGED = 1u << 3;

// Essence kinds.
enum : int32_t { KOVAMXF_VIDEO_NONE = 0, KOVAMXF_VIDEO_KOVARAW = 1, KOVAMXF_VIDEO_MPEG = 2, KOVAMXF_VIDEO_PRORES = 4 };
enum : int32_t { KOVAMXF_AUDIO_NONE = 0, KOVAMXF_AUDIO_AES3 = 3 };

// A block of memory the library reads into or views; type 1 is client memory
// reached by its address rather than by a host pointer.
struct kovamxf_media_buffer_t {
  uint64_t address;
  uint8_t* data;
  uint32_t type;
  uint32_t valid;
};

// A file position for the read callback; negative positions count back from
// the end of the file.
struct kovamxf_position_t {
  int64_t position;
  uint32_t negative;
};

struct kovamxf_region_t {
  uint8_t* data;
  uint64_t length;
};

// Stores up to size bytes at buffer->data + offset; returns the bytes stored,
// 0 at end of file, negative with errno set on failure.
using kovamxf_read_callback = int64_t (*)(kovamxf_media_buffer_t* buffer, uint64_t offset,
                                          const kovamxf_position_t* position, uint64_t size, void* user);
// Writes size bytes of buffer->data + offset at a file position; returns the
// bytes taken. The write may complete later: the client then hands `token`
// back through kovamxf_notify_write_done (a null token needs no notice).
using kovamxf_write_callback = int64_t (*)(kovamxf_media_buffer_t* buffer, uint64_t offset,
                                           const kovamxf_position_t* position, uint64_t size, void* user,
                                           kovamxf_media_buffer_t* token);
// Returns the file size granted, negative when refused.
using kovamxf_resize_callback = int64_t (*)(uint64_t size, void* user);
using kovamxf_media_alloc_callback = int64_t (*)(kovamxf_media_buffer_t* buffer, uint64_t size, uint64_t min_size);
using kovamxf_media_release_callback = void (*)(kovamxf_media_buffer_t* buffer);
using kovamxf_uuid_callback = void (*)(uint8_t* uuid);
using kovamxf_copy_in_callback = int64_t (*)(void* destination, const kovamxf_media_buffer_t* buffer,
                                             uint64_t offset, uint64_t size, void* user);
using kovamxf_copy_out_callback = int64_t (*)(kovamxf_media_buffer_t* buffer, uint64_t offset,
                                              const void* source, uint64_t size, void* user);
// Fills a 32-byte record whose first 64-bit word is the file size.
using kovamxf_attribs_callback = int32_t (*)(void* attributes, void* user);

struct kovamxf_callbacks_t {
  kovamxf_read_callback read;
  kovamxf_write_callback write;
  kovamxf_resize_callback resize;
  kovamxf_media_alloc_callback media_alloc;
  kovamxf_media_release_callback media_release;
  kovamxf_uuid_callback get_uuid;
  kovamxf_copy_in_callback copy_in;
  kovamxf_copy_out_callback copy_out;
  kovamxf_attribs_callback get_attribs;
  void* user;
  uint32_t min_io;
};

// Type flags of a dictionary entry.
constexpr uint32_t KOVAMXF_TYPE_TIMESTAMP = 0x80;
constexpr uint32_t KOVAMXF_TYPE_RATIONAL = 0x20000;

// One entry of the UL dictionary.
struct kovamxf_ul_entry_t {
  uint8_t key[16];
  uint8_t mask[16];
  uint8_t tag[2];
  int32_t length;
  uint32_t type;
  const char* name;
};

// The 40-byte record a client keeps to recover an unfinished clip again
// without scanning it.
struct kovamxf_recovery_record_t {
  uint8_t umid[32];
  uint64_t frame_count;
};
static_assert(sizeof(kovamxf_recovery_record_t) == 40);

// Frame location from the index.
struct kovamxf_index_data_t {
  uint64_t offset;
  uint32_t length;
  uint32_t slice_offset;
  uint8_t flags;
  uint8_t temporal_offset;
  uint8_t key_frame_offset;
};

// Content-package sizes as learnt from the file.
struct kovamxf_cp_sizes_t {
  uint32_t edit_unit_byte_count;
  uint32_t picture_delta;
  uint8_t picture_ber_size;
  uint8_t reserved[3];
  uint32_t picture_kl_size;
  uint32_t reserved1;
  uint32_t first_sound_delta;
  uint32_t sound_kl_size;
  uint32_t sound_channel_stride;
  uint32_t reserved2;
  uint32_t data_item_size;
};
static_assert(sizeof(kovamxf_cp_sizes_t) == 40);

struct kovamxf_audio_sequence_t {
  uint32_t reserved[2];
  uint32_t base;
  uint32_t length;
  uint32_t mask;
};

// A content package already in memory, described by kovamxf_get_cp_data.
struct kovamxf_cp_descriptor_t {
  kovamxf_media_buffer_t cp;
  kovamxf_media_buffer_t picture;
  uint32_t picture_length;
  kovamxf_media_buffer_t sound;
  uint32_t samples_per_channel;
  uint32_t channel_stride;
  uint32_t after_picture;
  kovamxf_media_buffer_t data;
  uint32_t data_size;
  uint8_t temporal_offset;
  uint8_t key_frame_offset;
  uint8_t flags;
  // Written by the clip writer: where the sound region starts and how long
  // the whole content package is.
  uint32_t sound_offset;
  uint64_t total_length;
};

using kovamxf_log_callback = void (*)(const char* text, int level);

// Library frame.
// The optional static pool: one block, allocated here, that holds the handle
// and the writer's configuration of up to max_clip_count clips of up to
// frame_count frames each. Without it everything comes from the heap.
int32_t kovamxf_static_init(uint32_t max_clip_count, uint32_t frame_count);
// Closes what is still open in the pool, frees it and returns to the heap.
void kovamxf_static_exit();
// A zeroed handle; null when the heap refuses or every pool slot is in use.
kovamxf_file_t* kovamxf_file_alloc();
void kovamxf_file_free(kovamxf_file_t* file);
void kovamxf_file_cleanup(kovamxf_file_t* file);
void kovamxf_close(kovamxf_file_t* file);
int32_t kovamxf_file_init(kovamxf_file_t* file, uint32_t open_flags, kovamxf_media_alloc_callback alloc);
int64_t kovamxf_file_read(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer, uint64_t buffer_offset,
                          int64_t file_position, uint64_t size);
int64_t kovamxf_cpyin(kovamxf_file_t* file, void* destination, const kovamxf_media_buffer_t* buffer,
                      uint64_t offset, uint64_t size);
int32_t kovamxf_file_attribs_get(kovamxf_file_t* file);
void kovamxf_set_log(uint32_t level, kovamxf_log_callback callback);

// The MD5 digest of RFC 1321 in a context of the caller's. init starts a
// digest (a started one must be finished before the context is reused or
// dropped, or its memory is lost), update adds bytes, final writes the 16
// digest bytes and ends it.
struct kovamxf_md5_context_t {
  alignas(16) uint8_t opaque[96];
};
int32_t kovamxf_md5_init(kovamxf_md5_context_t* context);
int32_t kovamxf_md5_update(kovamxf_md5_context_t* context, const void* data, uint64_t length);
int32_t kovamxf_md5_final(kovamxf_md5_context_t* context, uint8_t digest[16]);
void kovamxf_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* kovamxf_error_text(int32_t code);
void kovamxf_dump_hex(const uint8_t* data, uint64_t length);
void kovamxf_dump_hex_ex(const uint8_t* data, uint64_t length, int with_address, uint64_t address);
void kovamxf_dump_hex_at(const uint8_t* data, uint64_t length, uint64_t address);
int32_t kovamxf_get_version(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d);
uint32_t kovamxf_index_segment_size(const kovamxf_file_t* counts, uint32_t entries);
uint32_t kovamxf_lut_data_offset(const uint8_t* lut_block);

// Media buffers.
int64_t kovamxf_media_alloc(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer, uint64_t size);
void kovamxf_media_release(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer);
int32_t kovamxf_media_buffer_address_set(kovamxf_media_buffer_t* buffer, uint64_t address);
int32_t kovamxf_media_buffer_address_invalidate(kovamxf_media_buffer_t* buffer);
int32_t kovamxf_media_buffer_offset(kovamxf_media_buffer_t* view, const kovamxf_media_buffer_t* source,
                                    uint64_t offset);

// Utility routines.
void kovamxf_align_size32(uint32_t* value, uint32_t alignment, uint32_t minimum_gap);
void kovamxf_align_size64(int64_t* value, uint32_t alignment, uint32_t minimum_gap);
void kovamxf_align_offset32(uint32_t* value, uint32_t alignment, uint32_t* remainder);
void kovamxf_align_offset64(uint64_t* value, uint32_t alignment, uint32_t* remainder);
uint8_t kovamxf_get_st0326_rate(const uint32_t* edit_rate);
void kovamxf_unixtime_to_timestamp(uint8_t* destination, int64_t seconds);
void kovamxf_get_uuid_linux(uint8_t* uuid);
uint32_t kovamxf_minimum_ber_field_length(uint64_t length);
const uint8_t* kovamxf_search_bytes(const uint8_t* buffer, uint64_t length, const uint8_t* pattern,
                                    uint64_t pattern_length);
uint32_t kovamxf_frames_to_timecode(uint32_t rate, int drop_frame, uint32_t frames);

// KLV coding and local sets.
int32_t kovamxf_check_key(const uint8_t* candidate, const kovamxf_ul_entry_t* entry);
int32_t kovamxf_parse_length(const uint8_t* pointer, uint64_t* length, uint8_t* length_size);
int32_t kovamxf_find_section(kovamxf_file_t* file, uint8_t** packet, kovamxf_region_t region,
                             const kovamxf_ul_entry_t* entry);
int32_t kovamxf_find_section_with_len(kovamxf_file_t* file, kovamxf_region_t* value, uint8_t* length_size,
                                      kovamxf_region_t region, const kovamxf_ul_entry_t* entry);
int32_t kovamxf_find_local_tag(kovamxf_file_t* file, uint8_t** item, kovamxf_region_t set_value,
                               const uint8_t* tag, uint8_t length_size);
int32_t kovamxf_get_local_tag(kovamxf_file_t* file, const uint8_t** tag, const kovamxf_ul_entry_t* entry,
                              int use_primer);
int32_t kovamxf_find_local_tag_via_key(kovamxf_file_t* file, kovamxf_region_t* value, kovamxf_region_t set_value,
                                       const kovamxf_ul_entry_t* entry, uint8_t* length_size, int use_primer);
int32_t kovamxf_find_primer_pack(kovamxf_file_t* file);
int32_t kovamxf_find_tag_in_primerpack(const uint8_t** ul, const uint8_t* tag, const uint8_t* primer_value,
                                       uint64_t primer_length);
int32_t kovamxf_remap_local_tags(kovamxf_file_t* file, kovamxf_region_t set_value, const uint8_t* source_primer,
                                 uint64_t source_primer_length, uint8_t length_size);
int32_t kovamxf_get_number_of_identifications(kovamxf_file_t* file, uint32_t* count);
int32_t kovamxf_set_active_generation_index(kovamxf_file_t* file, int32_t index);
int32_t kovamxf_find_generation_uid_by_index(kovamxf_file_t* file, const uint8_t** generation_uid,
                                             kovamxf_region_t* identification, int32_t index);
int32_t kovamxf_find_section_of_generation_with_len(kovamxf_file_t* file, kovamxf_region_t* value,
                                                    uint8_t* length_size, kovamxf_region_t region,
                                                    const kovamxf_ul_entry_t* entry, const uint8_t* generation_uid);
int32_t kovamxf_find_section_of_active_generation_with_len(kovamxf_file_t* file, kovamxf_region_t* value,
                                                           uint8_t* length_size, kovamxf_region_t region,
                                                           const kovamxf_ul_entry_t* entry);
int32_t kovamxf_find_section_of_instance_with_len(kovamxf_file_t* file, kovamxf_region_t* value,
                                                  uint8_t* length_size, kovamxf_region_t region,
                                                  const kovamxf_ul_entry_t* entry, uint32_t count,
                                                  const uint8_t* instance_uids);

// Opening.
kovamxf_file_t* kovamxf_open_read(const kovamxf_callbacks_t* callbacks, uint32_t open_flags, int32_t* status);
int32_t kovamxf_synchronize(kovamxf_file_t* file, int first);
int32_t kovamxf_read_init_header(kovamxf_file_t* file);
int32_t kovamxf_parse_header_partition_pack(kovamxf_file_t* file);
int32_t kovamxf_init_partition_offsets(kovamxf_file_t* file);
int32_t kovamxf_parse_metadata_partition_pack(kovamxf_file_t* file);
int32_t kovamxf_setup_dummy_partitions(kovamxf_file_t* file);

// Header metadata and clip properties.
int32_t kovamxf_parse_header(kovamxf_file_t* file);
int32_t kovamxf_parse_preface(kovamxf_file_t* file, uint8_t* content_storage);
int32_t kovamxf_init_cp(kovamxf_file_t* file);
int32_t kovamxf_parse_picture_essence_descriptor(kovamxf_file_t* file);
int32_t kovamxf_parse_sound_essence_descriptor(kovamxf_file_t* file);
int32_t kovamxf_read_md_section(kovamxf_file_t* file, kovamxf_region_t set, uint32_t kind, uint32_t index,
                                const kovamxf_ul_entry_t* entry, uint64_t base);
int32_t kovamxf_get_essence_types(kovamxf_file_t* file, int32_t* video, int32_t* audio);
int32_t kovamxf_get_framerate(kovamxf_file_t* file, uint32_t* edit_rate, uint32_t* frame_layout,
                              uint32_t* drop_frame);
int32_t kovamxf_get_video_container_res(kovamxf_file_t* file, uint32_t* width, uint32_t* height);
int32_t kovamxf_get_video_sensor_res(kovamxf_file_t* file, uint32_t* width, uint32_t* height);
int32_t kovamxf_get_video_display_res(kovamxf_file_t* file, uint32_t* width, uint32_t* height);
int32_t kovamxf_get_video_display_offset(kovamxf_file_t* file, uint32_t* x, uint32_t* y);
int32_t kovamxf_get_video_aspect_ratio(kovamxf_file_t* file, uint32_t* ratio);
int32_t kovamxf_get_video_bit_depth(kovamxf_file_t* file, uint32_t* depth);
int32_t kovamxf_get_video_bayer_pattern(kovamxf_file_t* file, uint32_t* pattern);
int32_t kovamxf_get_video_scanning_direction(kovamxf_file_t* file, uint32_t* direction);
int32_t kovamxf_get_start_timecode(kovamxf_file_t* file, uint64_t* timecode);
// How the start timecode counts: the timecode component's rounded timecode
// base in frames a second (0 when it gives none) and its drop-frame flag.
int32_t kovamxf_get_timecode_counting(kovamxf_file_t* file, uint32_t* base, uint32_t* drop_frame);
int32_t kovamxf_get_clip_umid(kovamxf_file_t* file, uint8_t* umid);
int32_t kovamxf_get_last_modified_time(kovamxf_file_t* file, uint8_t* timestamp);
int32_t kovamxf_get_creation_date(kovamxf_file_t* file, uint8_t* timestamp);
int32_t kovamxf_get_clip_picture_coding_labels(kovamxf_file_t* file, const kovamxf_ul_entry_t** coding,
                                               const kovamxf_ul_entry_t** transfer,
                                               const kovamxf_ul_entry_t** primaries,
                                               const kovamxf_ul_entry_t** equations);
// The picture's coding equations as a matrix coefficients code (ITU-T H.273:
// 1 BT.709, 6 BT.601, 9 BT.2020 non-constant luminance), ProRes clips only.
int32_t kovamxf_get_video_matrix_coefficients(kovamxf_file_t* file, int32_t* code);
int32_t kovamxf_edit_unit_size(kovamxf_file_t* file, uint64_t* size);
int32_t kovamxf_cp_sizes(kovamxf_file_t* file, kovamxf_cp_sizes_t* sizes);
int32_t kovamxf_get_duration(kovamxf_file_t* file, uint64_t* duration);
int32_t kovamxf_get_number_of_audio_channels(kovamxf_file_t* file, uint32_t* channels);

// Index tables and frame location.
int32_t kovamxf_init_index_access(kovamxf_file_t* file);
int32_t kovamxf_parse_index_segment(kovamxf_file_t* file, kovamxf_region_t value);
int32_t kovamxf_load_index_segment(kovamxf_file_t* file, uint32_t start, uint32_t last, uint8_t* buffer);
int32_t kovamxf_get_index_entry(kovamxf_file_t* file, uint64_t frame, const uint8_t** entry);
int32_t kovamxf_prepare_index_entry(kovamxf_file_t* file, uint64_t frame);
int32_t kovamxf_get_cp_offset_nocheck(kovamxf_file_t* file, uint64_t frame, uint64_t* offset);
int32_t kovamxf_get_cp_offset(kovamxf_file_t* file, uint64_t frame, uint64_t* offset);
int32_t kovamxf_get_cp_length(kovamxf_file_t* file, uint64_t frame, uint32_t* length);
int32_t kovamxf_get_index_data(kovamxf_file_t* file, uint64_t frame, kovamxf_index_data_t* data);
int32_t kovamxf_index_buffer_init(kovamxf_file_t* file, uint64_t frame_count);

// Content packages.
int32_t kovamxf_init_cp_internals(kovamxf_file_t* file);
int32_t kovamxf_get_video_frame_span(kovamxf_file_t* file, uint64_t frame, uint64_t* offset, uint64_t* size);
int32_t kovamxf_get_video_relative_offset(kovamxf_file_t* file, uint64_t* offset);
int32_t kovamxf_get_cp_data(kovamxf_file_t* file, uint64_t frame, kovamxf_cp_descriptor_t* descriptor);
int32_t kovamxf_get_cp_picture_checksum(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint32_t* crc);
int32_t kovamxf_get_cp_audio_checksums(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint32_t* crcs);
int32_t kovamxf_check_smp_cont_count(kovamxf_file_t* file, uint64_t frame, kovamxf_region_t view);
int32_t kovamxf_check_pms_umid(kovamxf_file_t* file, uint64_t frame, kovamxf_region_t view);
int32_t kovamxf_check_frame_complete(kovamxf_file_t* file, uint64_t frame);

// Audio.
int32_t kovamxf_setup_audio_sample_sequence(kovamxf_audio_sequence_t* sequence, const uint32_t* sample_rate,
                                            const uint32_t* edit_rate);
int32_t kovamxf_get_audio_samples(kovamxf_file_t* file, uint64_t frame, uint32_t* samples);
uint32_t kovamxf_audio_channel_offset(const kovamxf_audio_sequence_t* sequence, uint32_t bits, uint32_t alignment);
int32_t kovamxf_get_audio_relative_offset(kovamxf_file_t* file, uint64_t frame, uint32_t channel, uint64_t* offset);
int32_t kovamxf_get_audio_frame_span(kovamxf_file_t* file, uint64_t frame, uint32_t channel, uint64_t* offset,
                                     uint64_t* size);
int32_t kovamxf_get_clip_audio_params(kovamxf_file_t* file, uint32_t* channels, uint32_t* sample_rate,
                                      uint32_t* bits, kovamxf_audio_sequence_t* sequence);

// Maker clip metadata.
int32_t kovamxf_read_kova_metadata(kovamxf_file_t* file);
// 1 when the header metadata holds the maker's colour-processing set (clips of
// the camera), 0 when it does not (MXF of other tools).
int32_t kovamxf_has_kova_metadata(kovamxf_file_t* file);
int32_t kovamxf_read_kova_metadata_new(kovamxf_file_t* file);
int32_t kovamxf_read_kova_4k_header(kovamxf_file_t* file, kovamxf_region_t set);
int32_t kovamxf_read_kova_lut_data(kovamxf_file_t* file, kovamxf_region_t set);
int32_t kovamxf_read_kova_video_params(kovamxf_file_t* file, kovamxf_region_t set);
int32_t kovamxf_read_kova_lut_design_data(kovamxf_file_t* file, kovamxf_region_t set);
int32_t kovamxf_read_kova_look_file_information(kovamxf_file_t* file, kovamxf_region_t set);
int32_t kovamxf_get_clip_kova_4k_header(kovamxf_file_t* file, uint8_t* header);
int32_t kovamxf_get_clip_lut(kovamxf_file_t* file, int32_t index, const uint8_t** lut, uint8_t* descriptor);
int32_t kovamxf_get_clip_look_information(kovamxf_file_t* file, const uint8_t** record);
int32_t kovamxf_get_clip_lut_design_data(kovamxf_file_t* file, const uint8_t** data, uint32_t* length);
int32_t kovamxf_get_clip_video_params(kovamxf_file_t* file, const uint32_t** values);
int32_t kovamxf_get_clip_look_params(kovamxf_file_t* file, const uint8_t** record);
int32_t kovamxf_get_clip_metadata_ref(kovamxf_file_t* file, int32_t slot, const uint8_t** pointer);
int32_t kovamxf_get_clip_metadata(kovamxf_file_t* file, int32_t slot, uint32_t maximum, uint8_t* buffer);
int32_t kovamxf_get_clip_metadata_size(kovamxf_file_t* file, int32_t slot);
int32_t kovamxf_get_track_metadata_ref(kovamxf_file_t* file, int32_t slot, int32_t track, const uint8_t** pointer);
int32_t kovamxf_get_extref_metadata_ref(kovamxf_file_t* file, const uint8_t* key, const uint8_t* identifier,
                                        const uint8_t** pointer);

// Per-frame dynamic metadata.
int32_t kovamxf_dyn_metadata(kovamxf_file_t* file, kovamxf_region_t system_item, uint8_t* block);
int32_t kovamxf_get_frame_dyn_metadata(kovamxf_file_t* file, uint64_t frame, uint8_t* block);
int32_t kovamxf_get_cp_dyn_metadata(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint8_t* block);
int32_t kovamxf_overlay_dynamic_metadata(uint8_t* header, const uint8_t* block);
int32_t kovamxf_get_frame_kova_metadata(kovamxf_file_t* file, uint64_t frame, uint8_t* header);
int32_t kovamxf_dynmeta_ref_from_cp(kovamxf_file_t* file, const kovamxf_cp_descriptor_t* cp, uint32_t type,
                                    const uint8_t** pointer);

// Recovery of unfinished clips.
int32_t kovamxf_attempt_recovery(kovamxf_file_t* file, kovamxf_recovery_record_t* record);
int32_t kovamxf_apply_recovery(kovamxf_file_t* file, const kovamxf_recovery_record_t* record);
int32_t kovamxf_count_frames(kovamxf_file_t* file, uint64_t* count);
int32_t kovamxf_scan_frames(kovamxf_file_t* file, uint64_t* count);

// Writing. A write buffer is a cursor: every writer checks the bytes remaining
// before it commits and then advances data and shrinks remaining alike.
struct kovamxf_wbuffer_t {
  uint8_t* data;
  uint64_t remaining;
};

int32_t kovamxf_shrink_wbuffer_start_int(kovamxf_wbuffer_t* buffer, uint64_t length, const char* caller,
                                         int check);
int32_t kovamxf_write_ber_length(uint8_t* destination, uint64_t length, uint8_t* field_length);
int32_t kovamxf_write_filler_header(uint8_t* destination, uint64_t length, uint8_t* field_length);
int32_t kovamxf_write_item(uint8_t* destination, const kovamxf_ul_entry_t* entry, const void* source);
uint8_t* kovamxf_add_ul_key(uint8_t* destination, const kovamxf_ul_entry_t* entry);
int32_t kovamxf_add_local_tag_header_data(uint8_t* destination, const kovamxf_ul_entry_t* entry, int ber,
                                          uint32_t value_length, uint64_t available);
int32_t kovamxf_add_local_tag_header(kovamxf_file_t* file, uint8_t* destination, const kovamxf_ul_entry_t* entry,
                                     int ber, uint32_t value_length, uint32_t available, int use_primer);
int32_t kovamxf_write_audio_wrapper(kovamxf_file_t* file, int32_t* header_length, uint8_t* destination,
                                    uint8_t channel, uint64_t sample_bytes);
void kovamxf_get_uuid(kovamxf_file_t* file, uint8_t* uuid);
int32_t kovamxf_write_umid(const kovamxf_file_t* file, uint8_t* destination);
int32_t kovamxf_write_partition_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind,
                                       uint64_t offset, uint64_t header_byte_count, uint64_t index_byte_count);
int32_t kovamxf_write_random_index_pack(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor);
// A partition pack with its filler to the KAG: the size every body partition
// pack of a clip takes.
uint32_t kovamxf_body_partition_pack_size(uint32_t kag, int with_sound, int with_data);

// The writer's configuration builder.
constexpr uint32_t KOVAMXF_DEFAULT_FRAME_LIMIT = 9830400;
kovamxf_builder_t* kovamxf_builder_create();
void kovamxf_builder_destroy(kovamxf_builder_t* builder);
int32_t kovamxfb_alignment_sizes(kovamxf_builder_t* builder, uint32_t kag, uint32_t frame_alignment);
void kovamxfb_average_rate(kovamxf_builder_t* builder, uint64_t bits_per_second);
int32_t kovamxfb_creator_cstr(kovamxf_builder_t* builder, const char* company, const char* product,
                              const char* version, const uint8_t* product_uid, const uint8_t* product_version);
int32_t kovamxfb_essence_types(kovamxf_builder_t* builder, uint32_t video, uint32_t sound);
void kovamxfb_framerate(kovamxf_builder_t* builder, uint32_t numerator, uint32_t denominator, uint32_t frame_layout,
                        uint32_t drop_frame);
void kovamxfb_video_bit_depth(kovamxf_builder_t* builder, uint32_t depth);
void kovamxfb_video_container_res(kovamxf_builder_t* builder, uint32_t width, uint32_t height);
void kovamxfb_video_sensor_res(kovamxf_builder_t* builder, uint32_t width, uint32_t height);
void kovamxfb_video_sensor_offset(kovamxf_builder_t* builder, uint32_t x, uint32_t y);
void kovamxfb_video_display_res(kovamxf_builder_t* builder, uint32_t width, uint32_t height);
void kovamxfb_video_display_offset(kovamxf_builder_t* builder, uint32_t x, uint32_t y);
void kovamxfb_video_aspect_ratio(kovamxf_builder_t* builder, uint64_t ratio);
void kovamxfb_encoder_capabilities(kovamxf_builder_t* builder, uint32_t capabilities);
void kovamxfb_video_encoder_alignment(kovamxf_builder_t* builder, uint32_t start, uint32_t end);
void kovamxfb_video_bayer_pattern(kovamxf_builder_t* builder, uint32_t pattern);
void kovamxfb_video_scanning_direction(kovamxf_builder_t* builder, uint32_t direction);
void kovamxfb_metadata_reserve(kovamxf_builder_t* builder, uint32_t type, uint32_t size);
void kovamxfb_audio_params(kovamxf_builder_t* builder, uint32_t channels, uint32_t sample_rate, uint32_t bits);
int32_t kovamxfb_callbacks(kovamxf_builder_t* builder, const kovamxf_callbacks_t* callbacks);
int32_t kovamxfb_set_picture_coding_label(kovamxf_builder_t* builder, const uint8_t* label);
int32_t kovamxfb_set_transfer_characteristic_label(kovamxf_builder_t* builder, const uint8_t* label);
int32_t kovamxfb_set_color_primaries_label(kovamxf_builder_t* builder, const uint8_t* label);
int32_t kovamxfb_set_coding_equations_label(kovamxf_builder_t* builder, const uint8_t* label);
int32_t kovamxfb_set_partition_duration(kovamxf_builder_t* builder, uint32_t duration);
int32_t kovamxfb_set_frame_limit(kovamxf_builder_t* builder, uint32_t frames);
int32_t kovamxfb_set_user_flags(kovamxf_builder_t* builder, uint32_t flags);
int32_t kovamxfb_check_prerequisites(kovamxf_builder_t* builder);
int32_t kovamxfb_metadata_scheme_select(kovamxf_builder_t* builder);
int32_t kovamxf_cp_data_set_video_wrapping_key(kovamxf_cp_config_t* config, int raw_mapping);
int32_t kovamxfb_cp_data_calculate(kovamxf_builder_t* builder);
int32_t kovamxfb_cp_sizes(kovamxf_builder_t* builder, kovamxf_cp_layout_t* sizes);
int32_t kovamxf_calculate_cp_header_length(const kovamxf_cp_config_t* config);
int32_t kovamxf_calculate_cp_data_length(const kovamxf_cp_config_t* config);
uint32_t kovamxfb_estimate_frame_size(kovamxf_builder_t* builder);
// Sound element key-and-length header and the filler header behind its
// samples, for clients that write sound elements themselves; on success the
// buffer's remaining count becomes the 20 bytes written.
int32_t kovamxfb_get_audio_header(kovamxf_builder_t* builder, kovamxf_wbuffer_t* buffer, uint32_t channel,
                                  int extra_sample);
int32_t kovamxfb_get_audio_trailer(kovamxf_builder_t* builder, kovamxf_wbuffer_t* buffer, uint32_t channel,
                                   int extra_sample);
// Bytes the header metadata buffer of a clip from this builder needs.
uint64_t kovamxfb_header_buffer_size(const kovamxf_builder_t* builder);
int32_t kovamxf_create_cp_template(kovamxf_cp_config_t* config, kovamxf_cp_template_t* cp_template);
// Per-frame metadata of types 17-22 into the template, repeated in every
// following frame until replaced.
int32_t kovamxf_put_frame_metadata_cp(kovamxf_cp_config_t* config, kovamxf_cp_template_t* cp_template, uint32_t type,
                                      const void* data, uint32_t size);

// Header assembly of a clip being written.
int32_t kovamxf_write_primer_pack(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor);
int32_t kovamxf_write_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind);
int32_t kovamxf_write_generic_structure(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor,
                                        const kovamxf_ul_entry_t* set, int32_t uid_index, const void* argument);
int32_t kovamxf_add_instuid_tag_inc(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint64_t available,
                                    int32_t uid_index);
int32_t kovamxf_add_local_tag_inc(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const kovamxf_ul_entry_t* entry,
                                  const void* value, uint64_t available, int use_primer);
int32_t kovamxf_write_essence_descriptor_common(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor,
                                                uint32_t linked_track, const uint32_t* sample_rate,
                                                const kovamxf_ul_entry_t* container);
int32_t kovamxf_write_picture_essence_descriptor_common(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor,
                                                        uint32_t linked_track);
int32_t kovamxf_write_its(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument);
uint32_t kovamxf_get_identification_uid_index(const kovamxf_file_t* file);
uint32_t kovamxf_get_this_generation_uid_index(const kovamxf_file_t* file);
int32_t kovamxf_write_uid(kovamxf_file_t* file, uint8_t* destination, int32_t index);
int32_t kovamxf_write_transformed_umid(uint8_t* destination, const uint8_t* umid, uint32_t index);
int32_t kovamxf_write_material_package_tree(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor);
int32_t kovamxf_write_source_package_tree(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor);
int32_t kovamxf_update_clip_md_sizes(kovamxf_file_t* file);
int32_t kovamxf_update_header(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, uint8_t kind);

// Index entries and body partitions while writing.
int32_t kovamxf_add_index_entry(kovamxf_file_t* file, const kovamxf_cp_descriptor_t* frame);
int32_t kovamxf_calc_body_frames_from_size(const kovamxf_file_t* file, uint64_t size, uint32_t estimate,
                                           uint64_t per_partition, int footer_index, uint64_t* frames);

// The writer's life cycle. A clip's UMID starts with this 16-byte header.
int32_t kovamxf_get_umid_header(uint8_t* destination);
kovamxf_file_t* kovamxf_file_create(kovamxf_builder_t* builder, const uint8_t* umid, int32_t* status);
int32_t kovamxf_creation_time(kovamxf_file_t* file, const uint8_t* timestamp);
int32_t kovamxf_modification_time(kovamxf_file_t* file, const uint8_t* timestamp);
int32_t kovamxf_start_clip(kovamxf_file_t* file, uint64_t start_timecode);
int32_t kovamxf_add_cp_structures(kovamxf_file_t* file, kovamxf_cp_descriptor_t* frame, uint32_t samples,
                                  const void* slot_b, const void* slot_c, const void* slot_a);
int32_t kovamxfb_add_cp_structures(kovamxf_builder_t* builder, kovamxf_cp_descriptor_t* frame, uint32_t samples,
                                   const void* slot_b, const void* slot_c, const void* slot_a);
int32_t kovamxf_frame_audio_offset(kovamxf_file_t* file, kovamxf_cp_descriptor_t* frame);
int32_t kovamxf_frame_audio_offset_from_cpd(const kovamxf_cp_config_t* config, kovamxf_cp_descriptor_t* frame);
int32_t kovamxf_set_frame_picture_checksum(kovamxf_file_t* file, uint32_t checksum);
int32_t kovamxf_set_frame_audio_checksums(kovamxf_file_t* file, const uint32_t* checksums);
int32_t kovamxf_add_frame(kovamxf_file_t* file, const kovamxf_cp_descriptor_t* frame, uint64_t* position);
int32_t kovamxf_finalize_clip(kovamxf_file_t* file, uint64_t* final_size);
int32_t kovamxf_recover_finalize_clip(kovamxf_file_t* file, uint64_t* final_size);
// Footer, random index pack and the patched header of a recovered clip.
int32_t kovamxf_finish_recovered(kovamxf_file_t* file, uint64_t* final_size);
int32_t kovamxf_notify_write_done(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer);
int32_t kovamxf_get_remaining_frames(kovamxf_file_t* file, int64_t storage, uint64_t* frames);
int32_t kovamxfb_get_remaining_frames(kovamxf_builder_t* builder, int64_t storage, uint64_t* frames);
int32_t kovamxf_cpyout(kovamxf_file_t* file, kovamxf_media_buffer_t* destination, uint64_t offset,
                       const void* source, uint64_t count);
int32_t kovamxfb_create_cp_template(kovamxf_builder_t* builder);
int32_t kovamxfb_adopt_metadata_history(kovamxf_builder_t* builder, kovamxf_file_t* read);

// Clip metadata of a clip being written. Typed records are in host order.
int32_t kovamxf_put_clip_metadata(kovamxf_file_t* file, int32_t type, const void* data, uint32_t size);
int32_t kovamxf_put_clip_look_params(kovamxf_file_t* file, const void* record);
int32_t kovamxf_put_clip_lut_design_data(kovamxf_file_t* file, const void* data, uint32_t size);
int32_t kovamxf_put_clip_lut(kovamxf_file_t* file, int32_t key, const void* record);
int32_t kovamxf_put_clip_look_file_information(kovamxf_file_t* file, const void* record);
int32_t kovamxf_put_frame_metadata(kovamxf_file_t* file, uint32_t type, const void* data, uint32_t size);
int32_t kovamxfb_put_frame_metadata(kovamxf_builder_t* builder, uint32_t type, const void* data, uint32_t size);
