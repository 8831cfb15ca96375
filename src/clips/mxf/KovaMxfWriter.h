#pragma once
// What the parts of the clip writer share among themselves: the set writers'
// signature, track descriptions, the header layout and the output helpers.
#include <cstdint>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfFile.h"

namespace kovamxf_detail {

// Writes the items of a set behind its Instance UID; the bytes written or a
// negative code.
using set_writer_t = int32_t (*)(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument);

// A track or descriptor as the package trees hand it to the set writers.
struct track_description_t {
  uint32_t reference = 0;  // instance-UID index of the first set this one references
  const uint8_t* label = nullptr;
  uint32_t track_id = 0;
  uint32_t linked_track_id = 0;
  uint32_t source_track_id = 0;
  uint32_t track_number = 0;
  int32_t sub_index = -1;  // a sub-descriptor's index, -1 for none
  bool timecode = false;
};

constexpr int32_t kFreshUid = -1;
constexpr int32_t kNoUid = -2;
constexpr uint32_t kPrefaceIndex = 0;
constexpr uint32_t kContentStorageIndex = 2;
constexpr uint32_t kMaterialPackageIndex = 4;
constexpr uint32_t kSourcePackageIndex = 5;
constexpr uint32_t kEssenceContainerDataIndex = 6;

// Big-endian number into a buffer.
inline uint8_t* put_be(uint8_t* p, uint64_t value, unsigned bytes) {
  Kova::storeBigBytes(p, value, bytes);
  return p + bytes;
}

inline uint32_t rounded32(uint32_t value, uint32_t alignment, uint32_t minimum_gap) {
  kovamxf_align_size32(&value, alignment, minimum_gap);
  return value;
}
inline uint64_t rounded64(uint64_t value, uint32_t alignment, uint32_t minimum_gap) {
  int64_t v = int64_t(value);
  kovamxf_align_size64(&v, alignment, minimum_gap);
  return uint64_t(v);
}

// A fill item of exactly `gap` bytes (0 or at least 20) at the cursor.
int32_t put_filler(kovamxf_wbuffer_t* cursor, uint64_t gap, const char* function);
// The source package's UMID: the clip UMID with byte 20 one higher.
void source_umid(const kovamxf_file_t* file, uint8_t* destination);
// The set writer of a set key, null for none.
set_writer_t set_writer_of(const kovamxf_ul_entry_t* set);
// Writes a fixed-size item through the primer; bytes written or negative.
int32_t put_item(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, const void* value);
// Writes a variable item with its bytes; bytes written or negative.
int32_t put_bytes(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, const void* value,
                  uint32_t length);
// Writes a batch of instance UIDs of consecutive or listed indexes.
int32_t put_uid_batch(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, kovamxf_ul_id id, const uint32_t* indexes,
                      uint32_t count);
// Writes a set with the given instance-UID index and the set writer of its key.
int32_t write_set(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const uint8_t* key, int32_t uid_index,
                  const void* argument);
// Number of tracks of each kind the clip has.
uint32_t sound_tracks(const kovamxf_file_t* file);
// The static metadata region: its minimum size for the file's scheme and
// reserves, laying out default item offsets behind `start`.
uint32_t static_md_layout(kovamxf_file_t* file, uint32_t start);
// The items of an RDD 18 metadata set or essence sub-descriptor behind its
// Instance UID; the argument points to the first metadata type (9 or 13).
int32_t write_rdd18_items(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument);
// Write a footer-index size for the clip (0 when none).
int64_t expanded_index_size(kovamxf_file_t* file);
// Hands bytes of a media buffer to the client's write callback.
int32_t write_chunk(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer, uint64_t offset, uint64_t position,
                    uint64_t count, kovamxf_media_buffer_t* token);
// Asks the client for a file size; -3 when refused.
int32_t resize_clip(kovamxf_file_t* file, uint64_t size);
// The index duration of a writer: index entries per body partition.
uint64_t writer_index_duration(const kovamxf_file_t* file);
// Writes an index table segment of the pending entries at the cursor.
int32_t write_index_segment(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor);
// Flushes the pending entries into a new body partition.
int32_t start_bp_flush_its(kovamxf_file_t* file);

// Generations taken over from an earlier file.
uint32_t history_generations(const kovamxf_file_t* file);
const uint8_t* history_entry(const kovamxf_file_t* file, uint32_t generation);
const uint8_t* history_primer(const kovamxf_file_t* file, uint64_t* length);
// Rewrites the inherited sets' local tags to this file's primer, once.
int32_t remap_inherited(kovamxf_file_t* file);
// Copies the inherited Identification sets or maker metadata sets.
int32_t write_inherited(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, bool static_md);

}  // namespace kovamxf_detail
