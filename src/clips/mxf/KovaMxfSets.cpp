// The header metadata sets a clip writer puts into a file, item by item, and
// the package trees and instance UIDs that tie them together.
#include <cinttypes>
#include <cstring>
#include <vector>

#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// Items of the standard sets that carry their static tag and no primer entry.
constexpr uint16_t kDmFrameworkTag = 0x6101;
// Used by write_gded for the coding label of a data track.
constexpr uint16_t kDataEssenceCodingTag = 0x3e01;
// Indexed by bayer_pattern; write_bayer checks the range of 0 to 3 first.
constexpr const char* kBayerNames[4] = {"GRBG", "GBRG", "RGGB", "BGGR"};

// Until the clip is finalized the duration is all ones, the MXF mark for an unknown length.
// Writing the sets again while finalizing puts the frame count into the same eight bytes.
uint64_t duration_value(const kovamxf_file_t* file) {
  return (file->write_state & KOVAMXF_WRITE_FINALIZING) ? file->frame_counter : UINT64_MAX;
}

// The set writers share one signature and get their description as an untyped pointer. It must not
// be null here; write_krdmf, which accepts null, does its own cast.
const track_description_t& track(const void* argument) { return *static_cast<const track_description_t*>(argument); }

// Items in order; the first failure ends the list.
struct Items {
  // File and cursor are borrowed. Each item moves the cursor on, and start keeps the place where
  // this list began.
  kovamxf_file_t* file;
  kovamxf_wbuffer_t* cursor;
  uint8_t* start;
  // Zero or the first negative result. Once it is set, the remaining calls of a chain do nothing,
  // so a writer needs to look at it only at the end.
  int32_t error = 0;
  Items(kovamxf_file_t* f, kovamxf_wbuffer_t* c) : file(f), cursor(c), start(c->data) {}
  // The helpers return a byte count on success; std::min with 0 drops that and keeps only errors.
  // A result of 20 becomes 0, a negative code stays as it is.
  Items& item(kovamxf_ul_id id, const void* value) {
    if (!error) error = std::min(put_item(file, cursor, id, value), 0);
    return *this;
  }
  Items& u8(kovamxf_ul_id id, uint8_t v) { return item(id, &v); }
  Items& u16(kovamxf_ul_id id, uint16_t v) { return item(id, &v); }
  Items& u32(kovamxf_ul_id id, uint32_t v) { return item(id, &v); }
  Items& u64(kovamxf_ul_id id, uint64_t v) { return item(id, &v); }
  Items& bytes(kovamxf_ul_id id, const void* value, uint32_t length) {
    if (!error) error = std::min(put_bytes(file, cursor, id, value, length), 0);
    return *this;
  }
  // Writes a batch of references, each given as the index of the set it points to.
  Items& uids(kovamxf_ul_id id, const uint32_t* indexes, uint32_t count) {
    if (!error) error = std::min(put_uid_batch(file, cursor, id, indexes, count), 0);
    return *this;
  }
  Items& uid(kovamxf_ul_id id, uint32_t index) {
    uint8_t value[16];
    // If this fails, value stays unfilled, but item then skips it because error is set.
    if (!error) error = kovamxf_write_uid(file, value, int32_t(index));
    return item(id, value);
  }
  // An item under its static tag, outside the primer.
  Items& tagged(uint16_t tag, const uint8_t* value, uint32_t length) {
    if (error) return *this;
    // Two bytes of tag and two of length come before the value, so a 16-byte value needs 20.
    if (cursor->remaining < 4 + uint64_t(length)) {
      error = KOVAMXF_ERR_NO_SPACE;
      return *this;
    }
    std::memcpy(put_be(put_be(cursor->data, tag, 2), length, 2), value, length);
    kovamxf_shrink_wbuffer_start_int(cursor, 4 + uint64_t(length), "kovamxf_add_local_tag_inc", 2);
    return *this;
  }
  // Counts everything since construction, not just the last item. Writers that put common items in
  // front with another call have to add that size themselves.
  int32_t result() const { return error ? error : int32_t(cursor->data - start); }
};

// The channel count matters only for AES3 sound. With any other container it is zero, and neither
// tracks nor descriptors for sound are written.
uint32_t channels_of(const kovamxf_file_t* file) {
  return file->cp_config.sound_container == KOVAMXF_AUDIO_AES3 ? file->cp_config.audio_channels : 0;
}

// Scheme 2 switches on the descriptive tracks, the framework label in the preface and the extra
// sub-descriptor of the picture.
bool rdd18(const kovamxf_file_t* file) { return file->metadata_scheme == 2; }

// Descriptive-metadata tracks: one per inherited generation and this one's.
uint32_t dm_tracks(const kovamxf_file_t* file) { return rdd18(file) ? history_generations(file) + 1 : 0; }

int32_t write_ps(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void*) {
  Items items(file, cursor);
  uint32_t generations = history_generations(file);
  // A batch starts with the item count and the item size, four bytes each. With two inherited
  // generations, three UIDs follow: 8 + 48 = 56 bytes.
  std::vector<uint8_t> identifications(8 + 16 * size_t(generations + 1));
  put_be(put_be(identifications.data(), generations + 1, 4), 16, 4);
  for (uint32_t g = 0; g < generations; ++g) std::memcpy(&identifications[8 + 16 * g], history_entry(file, g), 16);
  // This generation's identification goes last, behind the inherited ones. Its UID comes from the
  // same index function that callers can use for the set itself.
  int32_t own = kovamxf_write_uid(file, &identifications[8 + 16 * generations],
                                  int32_t(kovamxf_get_identification_uid_index(file)));
  if (own) return own;
  // The buffer holds KOVAMXF_MAX_CONTAINER_LABELS labels; container_label_count must not exceed
  // that, as the loop does not check it.
  uint8_t containers[8 + 16 * KOVAMXF_MAX_CONTAINER_LABELS];
  uint8_t* p = put_be(put_be(containers, file->container_label_count, 4), 16, 4);
  for (uint32_t i = 0; i < file->container_label_count; ++i) p = kovamxf_add_ul_key(p, file->container_labels[i]);
  uint8_t schemes[8 + 16];
  // Without RDD 18 metadata the batch is still written, but empty: 8 bytes instead of 24.
  put_be(put_be(schemes, rdd18(file) ? 1 : 0, 4), 16, 4);
  if (rdd18(file)) std::memcpy(schemes + 8, kovamxf_ul(KOVAMXF_UL_RDD18_DM_FRAMEWORK)->key, 16);
  items.item(KOVAMXF_UL_LAST_MODIFIED_DATE, file->modified_date)
      .u16(KOVAMXF_UL_VERSION, 0x0103)
      .bytes(KOVAMXF_UL_IDENTIFICATIONS, identifications.data(), uint32_t(identifications.size()))
      .uid(KOVAMXF_UL_CONTENT_STORAGE, kContentStorageIndex)
      .item(KOVAMXF_UL_OPERATIONAL_PATTERN, kovamxf_ul(KOVAMXF_UL_OPERATIONAL_PATTERN_1A)->key)
      .bytes(KOVAMXF_UL_ESSENCE_CONTAINERS, containers, uint32_t(p - containers))
      .bytes(KOVAMXF_UL_DM_SCHEMES, schemes, rdd18(file) ? 24 : 8);
  return items.result();
}

// The text lengths count 16-bit units, hence the doubling to bytes.
int32_t write_id(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void*) {
  Items items(file, cursor);
  items.uid(KOVAMXF_UL_THIS_GENERATION_UID, kovamxf_get_this_generation_uid_index(file))
      .bytes(KOVAMXF_UL_COMPANY_NAME, file->company.units, 2 * file->company.length)
      .bytes(KOVAMXF_UL_PRODUCT_NAME, file->product.units, 2 * file->product.length)
      .bytes(KOVAMXF_UL_VERSION_STRING, file->version.units, 2 * file->version.length)
      .item(KOVAMXF_UL_PRODUCT_UID, file->product_uid)
      .item(KOVAMXF_UL_MODIFICATION_DATE, file->modified_date);
  return items.result();
}

// The referenced sets are named by fixed indexes, so they can be written later as long as they use
// the same constants.
int32_t write_cs(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void*) {
  const uint32_t packages[2] = {kMaterialPackageIndex, kSourcePackageIndex};
  const uint32_t data = kEssenceContainerDataIndex;
  return Items(file, cursor)
      .uids(KOVAMXF_UL_PACKAGES, packages, 2)
      .uids(KOVAMXF_UL_ESSENCE_CONTAINER_DATA, &data, 1)
      .result();
}

// Ties the source package to the essence: 1 and 2 are the BodySID and IndexSID that the partition
// packs carry.
int32_t write_ecd(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void*) {
  uint8_t source[32];
  source_umid(file, source);
  return Items(file, cursor)
      .item(KOVAMXF_UL_LINKED_PACKAGE_UID, source)
      .u32(KOVAMXF_UL_BODY_SID, 1)
      .u32(KOVAMXF_UL_INDEX_SID, 2)
      .result();
}

// Track references of a package: from the first track in steps of three
// (track, sequence, component), then the descriptive-metadata tracks in
// steps of five (track, sequence, segment, framework, metadata set).
int32_t package_items(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const uint8_t* umid, uint32_t first,
                      uint32_t dm_count) {
  // Timecode and picture are always there. With first 20, two sound channels and one data element,
  // the five tracks have the indexes 20, 23, 26, 29 and 32, and a first descriptive track has 35.
  // The steps must match the indexes that write_triplet and write_dm_tracks use up.
  uint32_t count = 2 + channels_of(file) + file->data_elements;
  std::vector<uint32_t> indexes;
  for (uint32_t i = 0; i < count; ++i) indexes.push_back(first + 3 * i);
  for (uint32_t i = 0; i < dm_count; ++i) indexes.push_back(first + 3 * count + 5 * i);
  return Items(file, cursor)
      .item(KOVAMXF_UL_PACKAGE_UID, umid)
      .item(KOVAMXF_UL_PACKAGE_CREATION_DATE, file->creation_date)
      .item(KOVAMXF_UL_PACKAGE_MODIFIED_DATE, file->modified_date)
      .uids(KOVAMXF_UL_PACKAGE_TRACKS, indexes.data(), uint32_t(indexes.size()))
      .result();
}

// The material package carries the clip's own UMID, and it alone lists the descriptive tracks.
int32_t write_smmp(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  return package_items(file, cursor, file->umid, track(argument).reference, dm_tracks(file));
}

// The source package has a UMID derived by source_umid, the same one that write_ecd and the
// material package's source clips refer to. Its sub_index holds the index of the multiple
// descriptor.
int32_t write_smspd(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  uint8_t source[32];
  source_umid(file, source);
  int32_t written = package_items(file, cursor, source, track(argument).reference, 0);
  if (written < 0) return written;
  Items items(file, cursor);
  items.uid(KOVAMXF_UL_SOURCE_PACKAGE_DESCRIPTOR, uint32_t(track(argument).sub_index));
  // The second list counts only its own item, so the size of the common items is added.
  return items.error ? items.error : written + items.result();
}

// The reference is the index of the track's sequence, which write_triplet writes next.
int32_t write_smtt(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  return Items(file, cursor)
      .u32(KOVAMXF_UL_TRACK_ID, t.track_id)
      .u32(KOVAMXF_UL_TRACK_NUMBER, t.track_number)
      .item(KOVAMXF_UL_EDIT_RATE, file->edit_rate)
      .u64(KOVAMXF_UL_ORIGIN, 0)
      .uid(KOVAMXF_UL_TRACK_SEQUENCE, t.reference)
      .result();
}

// A static track has no edit rate and no origin, unlike the timeline track above.
int32_t write_smst(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  return Items(file, cursor)
      .u32(KOVAMXF_UL_TRACK_ID, t.track_id)
      .u32(KOVAMXF_UL_TRACK_NUMBER, t.track_number)
      .uid(KOVAMXF_UL_TRACK_SEQUENCE, t.reference)
      .result();
}

// The label alone decides whether a track is descriptive, so it has to be set before write_triplet
// is called.
bool dm_track(const track_description_t& t) {
  return std::memcmp(t.label, kovamxf_ul(KOVAMXF_UL_DM_TRACK_DEFINITION)->key, 16) == 0;
}

int32_t write_smgs(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  Items items(file, cursor);
  items.item(KOVAMXF_UL_DATA_DEFINITION, t.label);
  // A descriptive track is static and has no length, so its sequence gets no duration.
  if (!dm_track(t)) items.u64(KOVAMXF_UL_COMPONENT_DURATION, duration_value(file));
  return items.uids(KOVAMXF_UL_STRUCTURAL_COMPONENTS, &t.reference, 1).result();
}

int32_t write_smds(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  uint8_t framework[16];
  // The segment names its framework by UID; the reference is the index right behind the three sets
  // of the track.
  if (int32_t r = kovamxf_write_uid(file, framework, int32_t(t.reference))) return r;
  return Items(file, cursor).item(KOVAMXF_UL_DATA_DEFINITION, t.label).tagged(kDmFrameworkTag, framework, 16).result();
}

// The framework of a generation: a batch with its metadata set, or an
// empty one for an inherited generation whose sets were not taken over.
int32_t write_krdmf(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  // Null stands for an inherited generation and gives a batch of zero references; the dummy index
  // is then not used.
  const track_description_t* t = static_cast<const track_description_t*>(argument);
  uint32_t reference = t ? t->reference : 0;
  return Items(file, cursor).uids(KOVAMXF_UL_RDD18_OBJECT_REFERENCES, &reference, t ? 1 : 0).result();
}

int32_t write_smsc(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  // A source track ID of zero ends the chain of references, and the package ID then stays all
  // zero. Material tracks name the track of the same ID in the source package.
  uint8_t package[32] = {};
  if (t.source_track_id) source_umid(file, package);
  return Items(file, cursor)
      .item(KOVAMXF_UL_DATA_DEFINITION, t.label)
      .u64(KOVAMXF_UL_START_POSITION, 0)
      .u64(KOVAMXF_UL_COMPONENT_DURATION, duration_value(file))
      .item(KOVAMXF_UL_SOURCE_PACKAGE_ID, package)
      .u32(KOVAMXF_UL_SOURCE_TRACK_ID, t.source_track_id)
      .result();
}

int32_t write_smtc(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const uint32_t* rate = file->edit_rate;
  return Items(file, cursor)
      .item(KOVAMXF_UL_DATA_DEFINITION, track(argument).label)
      .u64(KOVAMXF_UL_COMPONENT_DURATION, duration_value(file))
      .u16(KOVAMXF_UL_ROUNDED_TIMECODE_BASE, uint16_t((rate[0] + rate[1] / 2) / rate[1]))
      .u64(KOVAMXF_UL_START_TIMECODE, file->start_timecode)
      .u8(KOVAMXF_UL_DROP_FRAME, uint8_t(file->drop_frame ? 1 : 0))
      .result();
}

int32_t write_smmed(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  // One picture descriptor, one for each sound channel and one for each data element. They have
  // consecutive indexes from the reference on, in the order in which
  // kovamxf_write_source_package_tree writes them.
  uint32_t count = 1 + channels_of(file) + file->data_elements;
  uint32_t indexes[66];
  // Keeps the loop inside the array on the stack.
  if (count > 66) return KOVAMXF_ERR_RANGE;
  for (uint32_t i = 0; i < count; ++i) indexes[i] = t.reference + i;
  Items items(file, cursor);
  items.item(KOVAMXF_UL_SAMPLE_RATE, file->edit_rate)
      .item(KOVAMXF_UL_ESSENCE_CONTAINER, kovamxf_ul(KOVAMXF_UL_MULTIPLE_MAPPINGS)->key)
      .uids(KOVAMXF_UL_SUBDESCRIPTOR_UIDS, indexes, count);
  // A negative sub_index means that there are no container constraints to refer to.
  if (t.sub_index >= 0) {
    uint32_t sub = uint32_t(t.sub_index);
    items.uids(KOVAMXF_UL_SUB_DESCRIPTORS, &sub, 1);
  }
  return items.result();
}

// Adds to the caller's list, so the result covers all items of that list and not just the two
// written here.
int32_t write_bayer(Items& items, const kovamxf_file_t* file) {
  if (file->bayer_pattern > 3) {
    kovamxf_log(0, "%s: invalid bayer pattern enum %u", "kovamxf_write_kped", file->bayer_pattern);
    return KOVAMXF_ERR_INVALID;
  }
  items.u8(KOVAMXF_UL_SCANNING_DIRECTION, uint8_t(file->scanning_direction))
      .item(KOVAMXF_UL_BAYER_PATTERN, kBayerNames[file->bayer_pattern]);
  return items.result();
}

// The picture descriptor's sub-descriptors: the Bayer one of a raw-mapped
// clip, then the RDD 18 essence sub-descriptor; indexes from the reference.
void sub_descriptors(Items& items, const kovamxf_file_t* file, const track_description_t& t) {
  // With reference 66, a raw-mapped RDD 18 clip refers to 66 and 67. Without the Bayer set the RDD
  // 18 one moves up to 66, as in the index plan of kovamxf_write_source_package_tree.
  uint32_t indexes[2];
  uint32_t count = 0;
  if (file->write_state & KOVAMXF_WRITE_RAW_MAPPING) indexes[count] = t.reference + count, ++count;
  if (rdd18(file)) indexes[count] = t.reference + count, ++count;
  if (count) items.uids(KOVAMXF_UL_SUB_DESCRIPTORS, indexes, count);
}

int32_t write_kped(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  // The common part is written before the list is created, so its size is not in the list's result
  // and is added at the end.
  int32_t common = kovamxf_write_picture_essence_descriptor_common(file, cursor, track(argument).linked_track_id);
  if (common < 0) return common;
  Items items(file, cursor);
  items.item(KOVAMXF_UL_PICTURE_CODING, file->write_coding_label)
      .u32(KOVAMXF_UL_COMPONENT_DEPTH, file->component_depth)
      .u16(KOVAMXF_UL_PADDING_BITS, 0);
  // The reader finds the stream metadata only through this reference.
  sub_descriptors(items, file, track(argument));
  // The returned size includes the items and references above, so only the common part is missing.
  int32_t r = write_bayer(items, file);
  return r < 0 ? r : common + r;
}

int32_t write_kbpesd(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  // The values come from the file; the argument is merely required to be there.
  if (!argument) return KOVAMXF_ERR_PARAM;
  Items items(file, cursor);
  return write_bayer(items, file);
}

int32_t write_cped(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  int32_t common = kovamxf_write_picture_essence_descriptor_common(file, cursor, t.linked_track_id);
  if (common < 0) return common;
  Items items(file, cursor);
  // The layout, colour and subsampling items are written for ProRes only; depth, coding label and
  // sub-descriptor references follow for any essence that uses this descriptor.
  if (file->cp_config.video_container == KOVAMXF_VIDEO_PRORES) {
    // A batch of two four-byte values, 1 and 0.
    uint8_t line_map[16];
    put_be(put_be(put_be(put_be(line_map, 2, 4), 4, 4), 1, 4), 0, 4);
    items.u8(KOVAMXF_UL_SIGNAL_STANDARD, 0)
        .u8(KOVAMXF_UL_FRAME_LAYOUT, uint8_t(file->frame_layout ? 1 : 0))
        .bytes(KOVAMXF_UL_VIDEO_LINE_MAP, line_map, 16)
        .item(KOVAMXF_UL_TRANSFER_CHARACTERISTIC, file->write_transfer_label)
        .item(KOVAMXF_UL_COLOR_PRIMARIES, file->write_primaries_label)
        .item(KOVAMXF_UL_CODING_EQUATIONS, file->write_equations_label)
        .u32(KOVAMXF_UL_HORIZONTAL_SUBSAMPLING, file->horizontal_subsampling)
        .u32(KOVAMXF_UL_VERTICAL_SUBSAMPLING, 1);
  }
  items.u32(KOVAMXF_UL_COMPONENT_DEPTH, file->component_depth).item(KOVAMXF_UL_PICTURE_CODING, file->write_coding_label);
  sub_descriptors(items, file, t);
  // A raw-mapped clip repeats the Bayer items in the descriptor itself.
  if ((file->write_state & KOVAMXF_WRITE_RAW_MAPPING) && !items.error) {
    // The size is only tested for errors here. items.result() below already includes these items,
    // so adding r would count them twice.
    int32_t r = write_bayer(items, file);
    if (r < 0) return r;
  }
  return items.error ? items.error : common + items.result();
}

int32_t write_mped(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  int32_t common = kovamxf_write_picture_essence_descriptor_common(file, cursor, track(argument).linked_track_id);
  if (common < 0) return common;
  uint8_t line_map[16];
  bool fields = file->frame_layout != 0;
  // A batch of two line numbers: 21 and 584 when the frame is stored as fields, 42 and 0 when it
  // is progressive.
  put_be(put_be(put_be(put_be(line_map, 2, 4), 4, 4), fields ? 21 : 42, 4), fields ? 584 : 0, 4);
  Items items(file, cursor);
  // Apart from layout, line map, depth, coding label, GOP size and bit rate, the values are fixed
  // and do not follow the stream.
  items.u8(KOVAMXF_UL_SIGNAL_STANDARD, 4)
      .u8(KOVAMXF_UL_FRAME_LAYOUT, uint8_t(fields ? 1 : 0))
      .bytes(KOVAMXF_UL_VIDEO_LINE_MAP, line_map, 16)
      .item(KOVAMXF_UL_TRANSFER_CHARACTERISTIC, kovamxf_ul(KOVAMXF_UL_TRANSFER_BT709)->key)
      .u32(KOVAMXF_UL_IMAGE_ALIGNMENT_OFFSET, 0)
      .u8(KOVAMXF_UL_FIELD_DOMINANCE, 1)
      .item(KOVAMXF_UL_PICTURE_CODING, file->write_coding_label)
      .u32(KOVAMXF_UL_COMPONENT_DEPTH, file->component_depth)
      .u32(KOVAMXF_UL_HORIZONTAL_SUBSAMPLING, 2)
      .u32(KOVAMXF_UL_VERTICAL_SUBSAMPLING, 1)
      .u8(KOVAMXF_UL_COLOR_SITING, 0)
      .u8(KOVAMXF_UL_REVERSED_BYTE_ORDER, 0)
      .u16(KOVAMXF_UL_PADDING_BITS, 0)
      .u32(KOVAMXF_UL_BLACK_REF_LEVEL, 16)
      .u32(KOVAMXF_UL_WHITE_REF_LEVEL, 235)
      .u32(KOVAMXF_UL_COLOR_RANGE, 225)
      .u8(KOVAMXF_UL_SINGLE_SEQUENCE, 0)
      .u8(KOVAMXF_UL_CONSTANT_B_FRAMES, 0)
      .u8(KOVAMXF_UL_CODED_CONTENT_TYPE, 2)
      .u8(KOVAMXF_UL_LOW_DELAY, 0)
      .u8(KOVAMXF_UL_CLOSED_GOP, 1)
      .u8(KOVAMXF_UL_IDENTICAL_GOP, 0)
      .u16(KOVAMXF_UL_MAX_GOP, uint16_t(file->gop_size))
      .u16(KOVAMXF_UL_B_PICTURE_COUNT, 2)
      .u32(KOVAMXF_UL_BIT_RATE, uint32_t(file->average_rate))
      .u8(KOVAMXF_UL_PROFILE_AND_LEVEL, 0x82)
      .u8(KOVAMXF_UL_ACTIVE_FORMAT_DESCRIPTOR, 0x44);
  return items.error ? items.error : common + items.result();
}

int32_t write_ased(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  // A sound descriptor makes no sense without a sound container, and sound_container supplies the
  // label passed on below.
  if (file->cp_config.sound_container == KOVAMXF_AUDIO_NONE) {
    kovamxf_log(0, "%s: no audio type set", "kovamxf_write_ased");
    return KOVAMXF_ERR_INVALID;
  }
  int32_t common = kovamxf_write_essence_descriptor_common(file, cursor, track(argument).linked_track_id,
                                                           file->audio_rate, file->sound_container);
  if (common < 0) return common;
  // Every channel has a descriptor of its own, so the block is one sample of one channel. At
  // 48000/1 and 24 bits the byte rate is 48000 * 3 / 1 = 144000; at 16 bits it is 96000.
  uint16_t align = file->bits_per_sample == 24 ? 3 : 2;
  uint8_t mode[9];
  // put_be returns the position behind the batch header, so [0] is the first item: one item of one
  // byte with the value 1.
  put_be(put_be(mode, 1, 4), 1, 4)[0] = 1;
  uint8_t status[32] = {};
  // One item of 24 channel status bytes. Only the first is set; the others stay zero from the
  // initialization.
  put_be(put_be(status, 1, 4), 24, 4)[0] = 0x85;
  Items items(file, cursor);
  items.item(KOVAMXF_UL_AUDIO_SAMPLING_RATE, file->audio_rate)
      .u8(KOVAMXF_UL_LOCKED, 1)
      .u8(KOVAMXF_UL_AUDIO_REF_LEVEL, 0)
      .u32(KOVAMXF_UL_CHANNEL_COUNT, 1)
      .u32(KOVAMXF_UL_QUANTIZATION_BITS, file->bits_per_sample)
      .u16(KOVAMXF_UL_BLOCK_ALIGN, align)
      .u32(KOVAMXF_UL_AVERAGE_BYTES_PER_SECOND, file->audio_rate[0] * align / file->audio_rate[1])
      .bytes(KOVAMXF_UL_CHANNEL_STATUS_MODE, mode, 9)
      .bytes(KOVAMXF_UL_FIXED_CHANNEL_STATUS, status, 32);
  return items.error ? items.error : common + items.result();
}

int32_t write_gded(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, const void* argument) {
  const track_description_t& t = track(argument);
  int32_t common = kovamxf_write_essence_descriptor_common(file, cursor, t.linked_track_id, file->edit_rate,
                                                           kovamxf_ul(KOVAMXF_UL_AUX_DATA_CONTAINER));
  if (common < 0) return common;
  Items items(file, cursor);
  // The coding label has no primer entry and is written under its static tag. The caller passes it
  // in the label of the description.
  items.tagged(kDataEssenceCodingTag, t.label, 16);
  return items.error ? items.error : common + items.result();
}

bool same_key(const kovamxf_ul_entry_t* set, const uint8_t* key) { return std::memcmp(set->key, key, 16) == 0; }

// The three sets of one track: track, sequence and component.
// On a descriptive-metadata track the component is a DM segment that
// references the set behind it, the generation's framework.
int32_t write_triplet(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, track_description_t t) {
  uint8_t* start = cursor->data;
  // Track, sequence and component get index, index + 1 and index + 2. All three are reserved
  // before anything is written, and since UIDs follow from indexes, each set can refer to one that
  // comes later.
  uint32_t index = file->next_uid_index;
  file->next_uid_index += 3;
  bool dm = dm_track(t);
  // The description is a copy, so its reference can be turned to the next set in turn without
  // touching the caller's.
  t.reference = index + 1;
  const uint8_t* track_key = kovamxf_ul(dm ? KOVAMXF_UL_STATIC_TRACK : KOVAMXF_UL_TIMELINE_TRACK)->key;
  if (int32_t r = write_set(file, cursor, track_key, int32_t(index), &t); r < 0) return r;
  t.reference = index + 2;
  if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_SEQUENCE)->key, int32_t(index + 1), &t); r < 0)
    return r;
  // Timecode is tested first, then the descriptive label; picture, sound and data all get a source
  // clip.
  const uint8_t* component = kovamxf_ul(t.timecode ? KOVAMXF_UL_TIMECODE_COMPONENT
                                        : dm       ? KOVAMXF_UL_DM_SEGMENT
                                                   : KOVAMXF_UL_SOURCE_CLIP)
                                 ->key;
  // Only the DM segment reads this reference. It points behind the triplet to the framework, whose
  // index write_dm_tracks reserves afterwards.
  t.reference = index + 3;
  if (int32_t r = write_set(file, cursor, component, int32_t(index + 2), &t); r < 0) return r;
  return int32_t(cursor->data - start);
}

// The tracks of a package: timecode, picture and one per sound channel.
int32_t write_tracks(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor, bool material) {
  uint8_t* start = cursor->data;
  // Both packages use the same track IDs: 1 for timecode, 2 for picture, sound from 3 on and data
  // behind it. The descriptors link to these IDs, so a change here has to be made there too.
  track_description_t timecode;
  timecode.label = kovamxf_ul(KOVAMXF_UL_TIMECODE_TRACK_DEFINITION)->key;
  timecode.track_id = 1;
  timecode.timecode = true;
  if (int32_t r = write_triplet(file, cursor, timecode); r < 0) return r;
  track_description_t picture;
  picture.label = kovamxf_ul(KOVAMXF_UL_PICTURE_TRACK_DEFINITION)->key;
  picture.track_id = 2;
  picture.source_track_id = material ? 2 : 0;
  // Only source tracks are tied to essence. Their number is the last four bytes of the essence
  // element key, which is how a reader finds the element for a track.
  picture.track_number = material ? 0 : be32(file->cp_config.video_wrapping_key->key + 12);
  if (int32_t r = write_triplet(file, cursor, picture); r < 0) return r;
  uint32_t channels = channels_of(file);
  for (uint32_t c = 0; c < channels; ++c) {
    track_description_t sound;
    sound.label = kovamxf_ul(KOVAMXF_UL_SOUND_TRACK_DEFINITION)->key;
    sound.track_id = 3 + c;
    sound.source_track_id = material ? 3 + c : 0;
    // The bytes are item type, element count, element type and element number. With four channels
    // the tracks get 0x16040300 to 0x16040303.
    sound.track_number = material ? 0 : (0x16u << 24 | (channels & 0xff) << 16 | 0x03u << 8 | (c & 0xff));
    if (int32_t r = write_triplet(file, cursor, sound); r < 0) return r;
  }
  for (uint32_t d = 0; d < file->data_elements; ++d) {
    track_description_t data;
    data.label = kovamxf_ul(KOVAMXF_UL_DATA_TRACK_DEFINITION)->key;
    // Continues behind the last sound track; with two channels the first data track has ID 5.
    data.track_id = 3 + channels + d;
    data.source_track_id = material ? data.track_id : 0;
    // Built like the sound number: a single data element gives 0x17010D00.
    data.track_number = material ? 0 : (0x17u << 24 | (file->data_elements & 0xff) << 16 | 0x0Du << 8 | (d & 0xff));
    if (int32_t r = write_triplet(file, cursor, data); r < 0) return r;
  }
  return int32_t(cursor->data - start);
}

// The descriptive-metadata tracks of the material package; each skips the
// indexes of its framework and metadata set. Inherited generations get a
// framework of their own, written here, as their metadata sets were not
// taken over.
int32_t write_dm_tracks(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  uint8_t* start = cursor->data;
  // Zero without RDD 18 metadata, in which case nothing is written.
  uint32_t generations = dm_tracks(file);
  std::vector<uint32_t> inherited;
  for (uint32_t g = 0; g < generations; ++g) {
    track_description_t dm;
    dm.label = kovamxf_ul(KOVAMXF_UL_DM_TRACK_DEFINITION)->key;
    dm.track_id = 3 + channels_of(file) + file->data_elements + g;
    // Has to be read before write_triplet moves the counter on by three. From 40 with three
    // generations, the frameworks get 43, 48 and 53, and the counter ends at 55.
    uint32_t framework = file->next_uid_index + 3;
    if (int32_t r = write_triplet(file, cursor, dm); r < 0) return r;
    // Reserves the framework and its metadata set, which completes the step of five that
    // package_items assumes.
    file->next_uid_index += 2;
    // The last generation is this recording's own. Its framework is not written here; the index is
    // stored in framework_index for later use.
    if (g + 1 < generations)
      inherited.push_back(framework);
    else
      file->framework_index = framework;
  }
  // Written behind all the tracks. The null argument makes write_krdmf produce an empty batch.
  for (uint32_t framework : inherited)
    if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_RDD18_FRAMEWORK_SET)->key, int32_t(framework), nullptr);
        r < 0)
      return r;
  return int32_t(cursor->data - start);
}

}  // namespace

namespace kovamxf_detail {

uint32_t sound_tracks(const kovamxf_file_t* file) { return channels_of(file); }

// Finds the function that fills a set by comparing the 16 key bytes. Null means that no writer is
// known for the key; the container constraints set, for example, has no row.
set_writer_t set_writer_of(const kovamxf_ul_entry_t* set) {
  struct Row {
    const uint8_t* key;
    set_writer_t writer;
  };
  // Built on the first call and kept. A new kind of set needs a row here as well as a call that
  // writes it.
  static const Row rows[] = {
      {kovamxf_ul(KOVAMXF_UL_PREFACE)->key, write_ps},
      {kovamxf_ul(KOVAMXF_UL_IDENTIFICATION_SET)->key, write_id},
      {kovamxf_ul(KOVAMXF_UL_CONTENT_STORAGE_SET)->key, write_cs},
      {kovamxf_ul(KOVAMXF_UL_ESSENCE_CONTAINER_DATA_SET)->key, write_ecd},
      {kovamxf_ul(KOVAMXF_UL_MATERIAL_PACKAGE)->key, write_smmp},
      {kovamxf_ul(KOVAMXF_UL_SOURCE_PACKAGE)->key, write_smspd},
      {kovamxf_ul(KOVAMXF_UL_TIMELINE_TRACK)->key, write_smtt},
      {kovamxf_ul(KOVAMXF_UL_SEQUENCE)->key, write_smgs},
      {kovamxf_ul(KOVAMXF_UL_SOURCE_CLIP)->key, write_smsc},
      {kovamxf_ul(KOVAMXF_UL_TIMECODE_COMPONENT)->key, write_smtc},
      {kovamxf_ul(KOVAMXF_UL_MULTIPLE_DESCRIPTOR)->key, write_smmed},
      {kovamxf_ul(KOVAMXF_UL_KOVARAW_DESCRIPTOR)->key, write_kped},
      {kovamxf_ul(KOVAMXF_UL_CDCI_DESCRIPTOR)->key, write_cped},
      {kovamxf_ul(KOVAMXF_UL_KOVARAW_BAYER_SUBDESCRIPTOR)->key, write_kbpesd},
      {kovamxf_ul(KOVAMXF_UL_MPEG_DESCRIPTOR)->key, write_mped},
      {kovamxf_ul(KOVAMXF_UL_AES3_DESCRIPTOR)->key, write_ased},
      {kovamxf_ul(KOVAMXF_UL_STATIC_TRACK)->key, write_smst},
      {kovamxf_ul(KOVAMXF_UL_DM_SEGMENT)->key, write_smds},
      {kovamxf_ul(KOVAMXF_UL_RDD18_FRAMEWORK_SET)->key, write_krdmf},
      {kovamxf_ul(KOVAMXF_UL_GENERIC_DATA_DESCRIPTOR)->key, write_gded},
      {kovamxf_ul(KOVAMXF_UL_RDD18_EXTENDED_SET)->key, write_rdd18_items},
      {kovamxf_ul(KOVAMXF_UL_RDD18_EXTENDED_SUBDESCRIPTOR)->key, write_rdd18_items},
  };
  // Index table segments have their writer in another module and are handled ahead of the table.
  if (same_key(set, kovamxf_ul(KOVAMXF_UL_INDEX_TABLE_SEGMENT)->key)) return kovamxf_write_its;
  for (const Row& row : rows)
    if (same_key(set, row.key)) return row.writer;
  return nullptr;
}

}  // namespace kovamxf_detail

// Each inherited generation moves this index and the generation UID index by two, so the pairs
// never overlap: without any they are 7 and 8, with two they are 11 and 12.
uint32_t kovamxf_get_identification_uid_index(const kovamxf_file_t* file) {
  if (!file) {
    kovamxf_log(0, "%s: called with zero pointer!", __func__);
    return 1;
  }
  return 7 + 2 * history_generations(file);
}

// Always one above the identification's index when a file is given.
uint32_t kovamxf_get_this_generation_uid_index(const kovamxf_file_t* file) {
  if (!file) {
    kovamxf_log(0, "%s: called with zero pointer!", __func__);
    return 3;
  }
  return 8 + 2 * history_generations(file);
}

// Derives a UID from the second half of a UMID and an index. The same input gives the same UID,
// and the 1024 indexes give 1024 different ones, which lets sets refer to each other before they
// are written.
int32_t kovamxf_write_transformed_umid(uint8_t* destination, const uint8_t* umid, uint32_t index) {
  if (!destination || !umid) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Six bits in byte 7 and four in byte 0 hold the index: 64 * 16 = 1024 values.
  if (index >= 1024) {
    kovamxf_log(0, "%s: can not handle offset %lu", __func__, static_cast<unsigned long>(index));
    return KOVAMXF_ERR_RANGE;
  }
  // The 16 bytes are rearranged: 16 to 23 stay in front, then come 30 and 31, then 24 to 29.
  std::memcpy(destination, umid + 16, 8);
  std::memcpy(destination + 8, umid + 30, 2);
  std::memcpy(destination + 10, umid + 24, 4);
  std::memcpy(destination + 14, umid + 28, 2);
  // Sets the upper half of byte 6 to 1, the version field of a UUID.
  destination[6] = uint8_t((destination[6] & 0x0f) | 0x10);
  // Adds the index modulo 64 and leaves the upper two bits alone. Index 130 adds 2 here and 130 /
  // 64 = 2 to byte 0 below; carries are dropped in both places, which keeps the results distinct.
  destination[7] = uint8_t((destination[7] & 0xc0) | ((destination[7] + index) & 0x3f));
  destination[0] = uint8_t((destination[0] & 0xf0) | ((destination[0] + index / 64) & 0x0f));
  return 0;
}

// Indexes from 0 to 1023 give repeatable UIDs based on the clip's UMID, so the UMID must not
// change once sets have been written.
int32_t kovamxf_write_uid(kovamxf_file_t* file, uint8_t* destination, int32_t index) {
  if (!file || !destination) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_reader(file, __func__)) return r;
  // A fresh UID does not depend on the UMID and cannot be worked out again from an index, so
  // nothing can refer to it by one.
  if (index == kFreshUid) {
    kovamxf_get_uuid(file, destination);
    return 0;
  }
  if (index < 0) return KOVAMXF_ERR_RANGE;
  return kovamxf_write_transformed_umid(destination, file->umid, uint32_t(index));
}

// Writes the package set, then its timeline tracks, then the descriptive ones. package_items has
// already listed their indexes in that order, so the calls must not be swapped.
int32_t kovamxf_write_material_package_tree(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  if (!file || !cursor) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* start = cursor->data;
  // The package refers to tracks that do not exist yet; the first will take the current value of
  // the counter.
  track_description_t package;
  package.reference = file->next_uid_index;
  if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_MATERIAL_PACKAGE)->key, kMaterialPackageIndex, &package);
      r < 0)
    return r;
  if (int32_t r = write_tracks(file, cursor, true); r < 0) return r;
  if (int32_t r = write_dm_tracks(file, cursor); r < 0) return r;
  return int32_t(cursor->data - start);
}

int32_t kovamxf_write_source_package_tree(kovamxf_file_t* file, kovamxf_wbuffer_t* cursor) {
  if (!file || !cursor) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint8_t* start = cursor->data;
  bool prores = file->cp_config.video_container == KOVAMXF_VIDEO_PRORES;
  bool mapped = file->cp_config.video_container == KOVAMXF_VIDEO_KOVARAW && (file->write_state & KOVAMXF_WRITE_RAW_MAPPING);
  uint32_t channels = channels_of(file);
  // All indexes are handed out before the first set is written. From 60, a ProRes clip with two
  // channels, one data element and RDD 18 gets constraints 60, multiple descriptor 61, picture 62,
  // sound 63 and 64, data 65, RDD 18 sub-descriptor 66 and its first track at 67.
  int32_t constraints = prores ? int32_t(file->next_uid_index++) : -1;
  uint32_t multiple = file->next_uid_index++;
  uint32_t first_descriptor = file->next_uid_index;
  uint32_t sub_descriptor = first_descriptor + 1 + channels + file->data_elements;
  // The index is kept in the file, as the RDD 18 sub-descriptor is only reserved here and not
  // written.
  file->subdescriptor_index = sub_descriptor + (mapped ? 1 : 0);
  file->next_uid_index = file->subdescriptor_index + (rdd18(file) ? 1 : 0);
  // write_tracks must start exactly here, so nothing below may take an index before it runs.
  uint32_t first_track = file->next_uid_index;

  track_description_t package;
  package.reference = first_track;
  package.sub_index = int32_t(multiple);
  if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_SOURCE_PACKAGE)->key, kSourcePackageIndex, &package);
      r < 0)
    return r;
  track_description_t descriptor;
  descriptor.reference = first_descriptor;
  // Stays at -1 without ProRes, and write_smmed then leaves out the reference.
  descriptor.sub_index = constraints;
  if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_MULTIPLE_DESCRIPTOR)->key, int32_t(multiple), &descriptor);
      r < 0)
    return r;
  if (prores)
    if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_CONTAINER_CONSTRAINTS)->key, constraints, nullptr);
        r < 0)
      return r;
  track_description_t picture;
  // The ID that write_tracks gives the picture track.
  picture.linked_track_id = 2;
  picture.reference = sub_descriptor;
  // The key stored in picture_descriptor selects the writer, so raw, CDCI and MPEG clips share
  // this call.
  if (int32_t r = write_set(file, cursor, file->picture_descriptor->key, int32_t(first_descriptor), &picture); r < 0)
    return r;
  if (mapped)
    if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_KOVARAW_BAYER_SUBDESCRIPTOR)->key,
                              int32_t(sub_descriptor), &picture);
        r < 0)
      return r;
  for (uint32_t c = 0; c < channels; ++c) {
    track_description_t sound;
    // Matches the sound track IDs; the descriptor's index follows the picture's in the same order.
    sound.linked_track_id = 3 + c;
    if (int32_t r = write_set(file, cursor, file->sound_descriptor->key, int32_t(first_descriptor + 1 + c), &sound);
        r < 0)
      return r;
  }
  for (uint32_t d = 0; d < file->data_elements; ++d) {
    track_description_t data;
    data.linked_track_id = 3 + channels + d;
    // write_gded puts this label under the data coding tag.
    data.label = kovamxf_ul(KOVAMXF_UL_RDD18_TRACK_CONTAINER)->key;
    if (int32_t r = write_set(file, cursor, kovamxf_ul(KOVAMXF_UL_GENERIC_DATA_DESCRIPTOR)->key,
                              int32_t(first_descriptor + 1 + channels + d), &data);
        r < 0)
      return r;
  }
  // Comes last, when the counter still stands at first_track. The false makes these tracks end the
  // reference chain and carry essence track numbers.
  if (int32_t r = write_tracks(file, cursor, false); r < 0) return r;
  return int32_t(cursor->data - start);
}
