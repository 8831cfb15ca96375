#pragma once
// The handle of one open clip file and the helpers the library's parts share.
#include <cstdint>
#include <vector>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/KovaMxfDictionary.h"
#include "clips/mxf/kovamxf.h"

// State flags.
constexpr uint32_t KOVAMXF_STATE_RECOVERY = 1u << 0;
constexpr uint32_t KOVAMXF_STATE_INDEX_ARRAY = 1u << 3;
constexpr uint32_t KOVAMXF_STATE_FOOTER_METADATA = 1u << 7;
constexpr uint32_t KOVAMXF_STATE_METADATA_FROM_FOOTER = 1u << 8;
constexpr uint32_t KOVAMXF_STATE_DUMMY_PARTITIONS = 1u << 11;
constexpr uint32_t KOVAMXF_STATE_WRITER = 1u << 31;
// Writer state flags (kovamxf_file_t::write_state).
constexpr uint32_t KOVAMXF_WRITE_FINALIZING = 0x20000000;
constexpr uint32_t KOVAMXF_WRITE_NO_ESSENCE_PARTITION = 0x02000000;
constexpr uint32_t KOVAMXF_WRITE_LINEAR = 0x02;
constexpr uint32_t KOVAMXF_WRITE_FILE = 0x80000000;
constexpr uint32_t KOVAMXF_WRITE_STARTED = 0x40000000;
constexpr uint32_t KOVAMXF_WRITE_RELEASE_HEADER = 0x10000000;
constexpr uint32_t KOVAMXF_WRITE_HEADER_PENDING = 0x08000000;
constexpr uint32_t KOVAMXF_WRITE_SCRATCH_BUSY = 0x04000000;
constexpr uint32_t KOVAMXF_WRITE_FOOTER_INDEX = 0x01000000;
constexpr uint32_t KOVAMXF_WRITE_RAW_MAPPING = 0x400;
constexpr uint32_t KOVAMXF_WRITE_MODIFIED_GIVEN = 0x40;
constexpr uint32_t KOVAMXF_WRITE_CREATED_GIVEN = 0x20;
constexpr uint32_t KOVAMXF_WRITE_INDEX_KEPT = 0x08;
// Content-package flag: the picture essence, not its KLV, sits on the KAG.
constexpr uint32_t KOVAMXF_CP_ALIGN_ESSENCE = 0x01;
constexpr uint32_t KOVAMXF_MAX_CONTAINER_LABELS = 4;
// Content-package state flags.
constexpr uint32_t KOVAMXF_CP_INDEX_READY = 1u << 0;
constexpr uint32_t KOVAMXF_CP_GEOMETRY = 1u << 1;

constexpr uint32_t KOVAMXF_HEAP_PARTITION_CAPACITY = 81920;
constexpr uint32_t KOVAMXF_MAX_DELTA_ENTRIES = 13;
constexpr uint32_t KOVAMXF_MD_SLOTS = 23;

// The writer's index modes: where a clip being written keeps its index.
enum class kovamxf_write_index_mode : uint32_t {
  raw_in_header = 1,  // raw Bayer, index table in the header partition
  raw_constant = 2,   // raw Bayer, one constant-size segment in the first body partition
  mpeg = 3,           // MPEG, index segments per body partition
  prores = 4,         // ProRes, segments per body partition, repeated in the footer
};

// One item of the static metadata region of a clip being written.
struct kovamxf_md_item_t {
  uint32_t offset;  // in the header buffer; 0 until laid out
  uint32_t header;  // bytes from the offset to the value
  uint32_t size;    // value bytes stored
};
constexpr uint32_t KOVAMXF_STATIC_MD_TYPES = 17;

// Reader index placements: where the index table segments lie.
enum class kovamxf_index_placement : int32_t {
  none = 0,
  header = 1,
  first_body = 2,
  per_body = 3,
  footer = 4,
};

// One index table segment of an index spread over the partitions: where it
// lies and the edit units it covers.
struct kovamxf_spread_segment_t {
  uint64_t offset;
  uint64_t start;
  uint64_t duration;
};

// Where the essence of one body partition starts in the file, and the stream
// offset of its first byte (the partition's BodyOffset).
struct kovamxf_body_span_t {
  uint64_t stream_offset;
  uint64_t file_offset;
};

struct kovamxf_delta_entry_t {
  int8_t pos_table_index;
  uint8_t slice;
  uint32_t element_delta;
};

// One frame found by the recovery scan.
struct kovamxf_recovered_frame_t {
  uint64_t offset;
  uint64_t end;
  uint32_t slice_offset;
};

struct kovamxf_maker_buffer_t {
  std::vector<uint8_t> data;  // empty = absent
};

struct kovamxf_file_t {
  kovamxf_callbacks_t callbacks{};
  uint32_t open_flags = 0;
  uint32_t state = 0;
  int64_t position = 0;
  uint64_t run_in = 0;

  kovamxf_media_buffer_t scratch{};
  uint32_t scratch_size = 0;

  // Partitions.
  uint8_t header_status = 0;
  uint8_t footer_status = 0;
  uint64_t footer_offset = 0;
  uint32_t kag = 0;
  uint64_t header_byte_count = 0;
  uint64_t index_byte_count = 0;
  uint64_t footer_header_byte_count = 0;
  uint32_t partition_pack_skip = 0;
  // The header partition's own values, whichever partition the metadata came from.
  uint32_t header_pack_skip = 0;
  uint64_t header_partition_hbc = 0;
  uint64_t header_partition_ibc = 0;
  uint32_t header_kag = 0;
  std::vector<uint64_t> partitions;  // body partition offsets
  uint32_t partition_capacity = 0;
  int64_t file_size = 0;

  // Header metadata.
  kovamxf_media_buffer_t header_buffer{};
  kovamxf_region_t header{};
  uint32_t header_lead = 0;
  const uint8_t* primer = nullptr;
  uint64_t primer_length = 0;
  const uint8_t* identifications = nullptr;
  uint64_t identifications_length = 0;
  int32_t active_generation = -1;

  // Essence kinds and keys.
  int32_t video_type = 0;
  int32_t audio_type = 0;
  const kovamxf_ul_entry_t* picture_container = nullptr;
  const kovamxf_ul_entry_t* sound_container = nullptr;
  const kovamxf_ul_entry_t* picture_key = nullptr;
  const kovamxf_ul_entry_t* sound_key = nullptr;
  const kovamxf_ul_entry_t* data_key = nullptr;
  const kovamxf_ul_entry_t* picture_descriptor = nullptr;
  const kovamxf_ul_entry_t* sound_descriptor = nullptr;
  uint32_t data_track = 0;
  uint32_t dm_scheme = 0;

  // Clip properties.
  uint32_t edit_rate[2] = {0, 0};
  uint32_t frame_layout = 0;
  uint32_t drop_frame = 0;
  uint32_t stored_width = 0, stored_height = 0;
  uint32_t sampled_width = 0, sampled_height = 0;
  uint32_t display_width = 0, display_height = 0;
  uint32_t display_x = 0, display_y = 0;
  uint32_t image_start_offset = 0, image_end_offset = 0;
  uint32_t aspect_ratio[2] = {0, 0};
  uint32_t component_depth = 0;
  uint32_t bayer_pattern = 0;
  uint32_t scanning_direction = 0;
  kovamxf_region_t sub_descriptors{};
  const kovamxf_ul_entry_t* coding_label = nullptr;
  const kovamxf_ul_entry_t* transfer_label = nullptr;
  const kovamxf_ul_entry_t* primaries_label = nullptr;
  const kovamxf_ul_entry_t* equations_label = nullptr;
  uint64_t duration = 0;
  uint64_t start_timecode = 0;
  // How the start timecode counts, as the timecode component read says:
  // frames a second (0 when it gives none) and the drop-frame flag.
  uint32_t timecode_base = 0;
  uint32_t timecode_drop_frame = 0;
  uint8_t umid[32] = {};
  uint8_t creation_date[8] = {};
  uint8_t modified_date[8] = {};
  uint32_t audio_rate[2] = {0, 0};
  uint32_t bits_per_sample = 0;
  uint32_t sound_descriptor_present = 0;
  uint32_t channels = 0;
  uint32_t picture_elements = 1;
  uint32_t data_elements = 0;

  // Index.
  kovamxf_index_placement index_placement = kovamxf_index_placement::none;
  uint32_t cp_state = 0;
  uint64_t first_segment_offset = 0;
  uint32_t segment_spacing = 0;
  uint64_t index_duration = 0;
  uint32_t edit_unit_byte_count = 0;
  uint32_t index_sid = 0, body_sid = 0;
  uint32_t delta_count = 0;
  kovamxf_delta_entry_t deltas[KOVAMXF_MAX_DELTA_ENTRIES] = {};
  uint32_t entry_length = 0;
  uint32_t entry_array_offset = 0;
  uint32_t its_length = 0;
  uint32_t segment_head = 0;  // key and BER length of the first segment
  std::vector<uint8_t> index_buffer;
  // Index segments spread over the partitions, in edit-unit order, and the
  // essence spans of the body partitions; both empty for other placements.
  std::vector<kovamxf_spread_segment_t> spread_segments;
  std::vector<kovamxf_body_span_t> body_spans;
  uint32_t first_loaded_segment = 0;
  uint32_t loaded_segments = 0;
  uint64_t essence_start = 0;
  uint64_t partition_stride = 0;
  uint64_t essence_end = 0;

  // Content-package geometry.
  uint32_t first_body_kag = 0;
  uint64_t first_body_ibc = 0;
  uint32_t picture_entry = 0;  // delta entry of the picture: 1 after a system item
  uint32_t picture_delta = 0;
  uint32_t picture_kl_size = 0;
  uint8_t picture_ber_size = 0;
  uint32_t first_sound_delta = 0;
  uint32_t sound_kl_size = 20;
  uint32_t sound_stride = 0;
  uint32_t data_item_size = 0;
  uint32_t crc_count = 0;
  uint32_t crc_offset = 0;
  uint64_t scan_position = 0;
  kovamxf_audio_sequence_t audio_sequence{};

  // Frames found by recovery; when not empty they locate every frame.
  std::vector<kovamxf_recovered_frame_t> recovered;
  uint64_t recovery_limit = 0;  // frames a saved record promises

  // Maker metadata (host byte order).
  kovamxf_maker_buffer_t camera_header;
  kovamxf_maker_buffer_t luts[4];
  kovamxf_maker_buffer_t video_params;
  kovamxf_maker_buffer_t design_data;
  kovamxf_maker_buffer_t look_info;
  bool maker_read = false;
  // The camera header reader's own result, answered while the header is absent.
  int32_t camera_header_status = KOVAMXF_ERR_NOT_AVAILABLE;
  struct {
    uint32_t length;
    uint32_t offset;
  } md_slots[2][KOVAMXF_MD_SLOTS] = {};

  // Writing: partition bookkeeping (the body offsets go to `partitions`).
  uint32_t write_state = 0;
  uint32_t write_cp_flags = 0;
  uint64_t write_position = 0;
  uint64_t previous_partition = 0;
  uint64_t first_body_partition = 0;
  uint64_t partition_bytes_total = 0;  // partition packs and index segments written
  uint32_t body_pack_size = 0;         // partition pack and its filler
  const kovamxf_ul_entry_t* container_labels[KOVAMXF_MAX_CONTAINER_LABELS] = {};
  uint32_t container_label_count = 0;
  std::vector<uint32_t> partition_sids;  // BodySID each body partition pack carried

  // Writing: what the builder handed over.
  kovamxf_cp_config_t cp_config{};
  kovamxf_cp_template_t* cp_template = nullptr;
  kovamxf_creator_string_t company{}, product{}, version{};
  uint8_t product_uid[16] = {};
  uint8_t product_version[8] = {};
  const uint8_t* write_coding_label = nullptr;
  const uint8_t* write_transfer_label = nullptr;
  const uint8_t* write_primaries_label = nullptr;
  const uint8_t* write_equations_label = nullptr;
  const kovamxf_ul_entry_t* sub_descriptor = nullptr;
  uint32_t sampled_x = 0, sampled_y = 0;
  uint64_t average_rate = 0;
  uint32_t frame_limit = 0;
  uint32_t partition_duration = 0;
  uint32_t metadata_scheme = 0;
  uint32_t horizontal_subsampling = 0;
  uint32_t gop_size = 0;
  uint32_t frame_size_estimate = 0;
  uint32_t footer_reserve = 0;
  int64_t allocated_size = 0;
  uint64_t frame_counter = 0;
  kovamxf_write_index_mode index_mode = kovamxf_write_index_mode::raw_constant;

  // Writing: header metadata.
  uint64_t header_partition_length = 0;
  uint32_t next_uid_index = 0;
  uint32_t framework_index = 0;
  uint32_t subdescriptor_index = 0;
  uint32_t static_region_start = 0;
  uint32_t static_region_size = 0;
  kovamxf_md_item_t md[KOVAMXF_STATIC_MD_TYPES] = {};
  std::vector<uint8_t> md_values[KOVAMXF_STATIC_MD_TYPES];  // big-endian item values

  // Writing: generations taken over from an earlier file (52-byte entries,
  // its primer pack, the copied sets).
  std::vector<uint8_t> history;
  uint32_t history_generations = 0;
  uint32_t history_primer_size = 0;
  bool history_remapped = false;

  // Writing: index entries of the next segment and the repeated footer index.
  std::vector<uint8_t> entries;
  uint32_t entry_capacity = 0;
  uint32_t pending_entries = 0;
  uint64_t entries_written = 0;
  uint64_t first_frame_position = 0;
  std::vector<uint8_t> expanded_index;

  // Writing: finalization.
  uint32_t final_stage = 0;
  bool final_started = false;
  bool footer_busy = false;
  uint64_t footer_start = 0;
  uint64_t footer_flushed = 0;
  uint64_t footer_staged = 0;
  uint32_t footer_end_alignment = 1;
  uint64_t footer_index_bytes = 0;
  uint64_t rip_reserve = 0;
  kovamxf_media_buffer_t footer_buffer{};
  uint64_t footer_size = 0;
  uint64_t expand_progress = 0;
  uint64_t carry_over = 0;
};

// Shared helpers of the library's parts.
namespace kovamxf_detail {

inline uint16_t be16(const uint8_t* p) { return Kova::loadBig16(p); }
inline uint32_t be32(const uint8_t* p) { return Kova::loadBig32(p); }
inline uint64_t be64(const uint8_t* p) { return Kova::loadBig64(p); }

inline bool is_reader(const kovamxf_file_t* file) { return !(file->state & KOVAMXF_STATE_WRITER); }

// The capacity of a new handle's partition table: the static pool's, else the heap's.
uint32_t partition_capacity();

// Logs the wrong-mode message and gives -14 for a handle created for writing.
int32_t refuse_writer(const kovamxf_file_t* file, const char* function);

// Logs the wrong-mode message and gives -14 for a handle opened for reading.
int32_t refuse_reader(const kovamxf_file_t* file, const char* function);

// Reads size bytes at a file position into the scratch buffer, aligned down to
// min_io; on success *data points at the byte of the position and *available
// holds how many bytes from there were read (possibly fewer than asked at the
// end of the file).
int32_t read_scratch(kovamxf_file_t* file, uint64_t position, uint64_t size, const uint8_t** data, uint64_t* available,
                     const char* function);

// True when the file holds the byte just before `end`: checked against the
// file size when known, else by reading that byte.
bool file_holds(kovamxf_file_t* file, uint64_t end);

// The size in bytes of the KLV packet at p within [p, p + available): key,
// BER length and value; negative when it cannot be parsed there.
int32_t klv_size(const uint8_t* p, uint64_t available, uint64_t* size, uint64_t* value_length, uint8_t* ber_size);

// The length-field width of a local set's items, from byte 5 of its key.
int32_t set_length_size(const uint8_t* key, uint8_t* length_size);

// A batch header check: count and element size within the value.
bool batch(kovamxf_region_t value, uint32_t element_size, uint32_t* count);

// Index lookups and content-package geometry shared by the frame accessors.
int32_t ensure_geometry(kovamxf_file_t* file);
// The offset that ends a frame's content package: the next frame, a
// partition in between, or the essence end.
int32_t cp_end(kovamxf_file_t* file, uint64_t frame, uint64_t offset, uint64_t* end);
// Locates a frame of a clip under recovery by walking content packages.
int32_t recovered_frame(kovamxf_file_t* file, uint64_t frame, kovamxf_recovered_frame_t* found);

// What walking one whole content package learnt.
struct cp_walk_t {
  uint64_t end;
  uint32_t system_size;
  uint8_t picture_ber;
  uint64_t picture_length;
  uint32_t slice_offset;  // first byte after the picture item and its fill
  uint32_t samples;
  uint32_t sound_kl_size;
  uint32_t channel_stride;
  uint32_t data_size;
};
// Walks the content package of a frame at a file offset, item by item, and
// checks that all of it is in the file; with checks also its continuity
// count and UMID.
int32_t walk_content_package(kovamxf_file_t* file, uint64_t frame, uint64_t offset, bool checks, cp_walk_t* walk);
// The audio sample sequence from the samples of a clip's first frames.
int32_t audio_sequence_from(kovamxf_file_t* file, const uint32_t* samples, uint32_t count);

// The values of one partition pack as the writer lays it down.
struct partition_values_t {
  uint8_t kind;    // 2 header, 3 body, 4 footer
  uint8_t status;  // 1 open incomplete, 3 open complete, 4 closed complete
  uint32_t kag;
  uint64_t this_partition;
  uint64_t previous_partition;
  uint64_t footer_partition;
  uint64_t header_byte_count;
  uint64_t index_byte_count;
  uint64_t body_offset;
  uint32_t body_sid;
  const kovamxf_ul_entry_t* const* labels;
  uint32_t label_count;
};
// The bytes a partition pack with so many essence-container labels takes.
uint32_t partition_pack_length(uint32_t label_count);
// Writes a partition pack at the cursor and advances it; bytes written or a
// negative code, the cursor untouched then.
int32_t put_partition_pack(kovamxf_wbuffer_t* cursor, const partition_values_t& values);
// Writes a random index pack: the header partition, the body partitions
// with their BodySIDs, the footer; bytes written or a negative code.
int32_t put_random_index_pack(kovamxf_wbuffer_t* cursor, const uint64_t* body_offsets, const uint32_t* body_sids,
                              uint64_t body_count, uint64_t footer_offset);

}  // namespace kovamxf_detail
