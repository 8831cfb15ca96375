// The maker's clip metadata in the header metadata: the camera header, 3D
// LUTs, video parameters, LUT design data and look-file information of the
// colour-processing set, and the RDD 18 sets of the newer scheme.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

// Every stored camera header has exactly this size: a longer item is refused, and a shorter one is
// padded.
constexpr size_t kHeaderSize = 4096;
constexpr uint32_t kLookNameSize = 64;
// Columns of row 0 in md_slots. The four LUTs take 3 to 6, because the LUT index is added to
// kSlotLut0, so nothing else may be placed between kSlotLut0 and kSlotLook.
// kovamxf_read_kova_metadata_new uses 9 to 11 and 13 to 15 of the same row.
enum Slot : uint32_t { kSlotHeader = 0, kSlotVideo = 1, kSlotDesign = 2, kSlotLut0 = 3, kSlotLook = 7 };

// Host-order copies of big-endian fields.
void put16(std::vector<uint8_t>& out, size_t at, const uint8_t* in) {
  // Input and output use the same offset, so the output must already hold the full copy of the
  // record. Going through memcpy keeps the store valid at unaligned offsets.
  uint16_t v = be16(in + at);
  std::memcpy(out.data() + at, &v, 2);
}
void put32(std::vector<uint8_t>& out, size_t at, const uint8_t* in) {
  uint32_t v = be32(in + at);
  std::memcpy(out.data() + at, &v, 4);
}

// Remembers where the raw item lies as a length and an offset from the start of the header, not as
// a pointer. The value must therefore lie inside file->header. A length of zero reads as an empty
// slot in the getters.
void record_slot(kovamxf_file_t* file, uint32_t slot, kovamxf_region_t value) {
  file->md_slots[0][slot] = {uint32_t(value.length), uint32_t(value.data - file->header.data)};
}

// Copies a raw item into a buffer owned by the file. Running out of memory becomes a false result
// here, so that no exception leaves through the int32_t interface. The message must hold one %s,
// which receives the function name.
bool assign(kovamxf_maker_buffer_t& buffer, const uint8_t* data, size_t size, const char* message,
            const char* function) {
  try {
    buffer.data.assign(data, data + size);
  } catch (const std::bad_alloc&) {
    kovamxf_log(0, message, function);
    return false;
  }
  return true;
}

int32_t item(kovamxf_file_t* file, kovamxf_region_t set, kovamxf_ul_id id, kovamxf_region_t* value) {
  return kovamxf_find_item(file, set, id, value, 0);
}

// Stores the camera header at its fixed size. The error for a missing item is passed on unchanged,
// which lets kovamxf_read_kova_metadata try an older generation.
int32_t read_header_item(kovamxf_file_t* file, kovamxf_region_t set) {
  kovamxf_region_t value{};
  int32_t result = item(file, set, KOVAMXF_UL_CAMERA_HEADER, &value);
  if (result) return result;
  if (value.length > kHeaderSize) {
    kovamxf_log(0, "%s: metadata block is too big (%" PRIu64 " > %zd)", "kovamxf_read_kova_4k_header", value.length,
                kHeaderSize);
    return KOVAMXF_ERR_INVALID;
  }
  if (value.length < kHeaderSize)
    kovamxf_log(2, "%s: metadata block smaller (%" PRIu64 ") than expected (%zd))", "kovamxf_read_kova_4k_header",
                value.length, kHeaderSize);
  // The block is filled with 0xff first, so a short item leaves 0xff behind its last byte. An item
  // of 4000 bytes gives 4000 bytes of data and 96 of 0xff.
  file->camera_header.data.assign(kHeaderSize, 0xff);
  std::memcpy(file->camera_header.data.data(), value.data, value.length);
  record_slot(file, kSlotHeader, value);
  return 0;
}

// Reads up to four LUT records and turns their fields and samples into host order. A LUT that is
// absent is skipped, so a set with no LUT at all still counts as success. An error stops the loop
// but keeps the LUTs already stored.
int32_t read_lut_items(kovamxf_file_t* file, kovamxf_region_t set) {
  const kovamxf_ul_id ids[4] = {KOVAMXF_UL_LUT3D_0, KOVAMXF_UL_LUT3D_1, KOVAMXF_UL_LUT3D_2, KOVAMXF_UL_LUT3D_3};
  for (int k = 0; k < 4; ++k) {
    // After a failure in one generation the reader runs again on an older one. LUTs already taken
    // from the newer generation must not be replaced by older ones.
    if (!file->luts[k].data.empty()) continue;
    kovamxf_region_t value{};
    int32_t result = item(file, set, ids[k], &value);
    if (result == KOVAMXF_ERR_NO_MATCH) continue;
    if (result) return result;
    kovamxf_log(4, "%s: 3D LUT index %d found", "kovamxf_read_kova_lut_data", k);
    // The whole record is checked before anything is copied: the grid's
    // samples must lie inside the item.
    if (value.length < 28) return KOVAMXF_ERR_INVALID;
    // The grid size has 16 bits, so the product below stays under 2^50 and cannot overflow 64
    // bits, even for a damaged record.
    uint64_t n = be16(value.data + 24);
    // The samples start after the 28 fixed bytes and the name, rounded up to a multiple of 4.
    // Adding 31 is 28 plus 3 for the rounding: a name of 39 bytes ends at 67, and (39 + 31) & ~3
    // gives 68.
    uint64_t offset = (uint64_t(be16(value.data + 26)) + 31) & ~uint64_t(3);
    uint64_t samples = n * n * n * 3;
    if (offset + samples * 2 > value.length) {
      kovamxf_log(0, "%s: LUT %d of grid %" PRIu64 " does not fit its item of %" PRIu64 " bytes",
                  "kovamxf_read_kova_lut_data", k, n, value.length);
      return KOVAMXF_ERR_INVALID;
    }
    std::vector<uint8_t>& out = file->luts[k].data;
    if (!assign(file->luts[k], value.data, value.length, "%s: alloc for lut buffer failed", "kovamxf_read_kova_lut_data"))
      return KOVAMXF_ERR_ALLOC;
    // The copy is still big-endian at this point, and only the known numeric fields are swapped.
    // The name from byte 28 on is text and stays as it is.
    for (size_t at : {0, 4, 12, 16, 20}) put32(out, at, value.data);
    for (size_t at : {8, 10, 24, 26}) put16(out, at, value.data);
    for (uint64_t i = 0; i < samples; ++i) put16(out, offset + 2 * i, value.data);
    record_slot(file, kSlotLut0 + uint32_t(k), value);
  }
  return 0;
}

// Stores the video parameter record in host order: 8 bytes of leading fields, 19 words of 32 bits,
// then a 16-bit length at 84 and that many further bytes.
int32_t read_video_item(kovamxf_file_t* file, kovamxf_region_t set) {
  kovamxf_region_t value{};
  int32_t result = item(file, set, KOVAMXF_UL_VIDEO_PARAMETERS_V2, &value);
  if (result == KOVAMXF_ERR_NO_MATCH) {
    kovamxf_log(2, "%s: no video parameters v2 found", "kovamxf_read_kova_video_params");
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  if (result) return result;
  // The test for 86 bytes must come first, since the second half reads the length at byte 84. A
  // record whose length field says 10 needs at least 96 bytes.
  if (value.length < 86 || 86ull + be16(value.data + 84) > value.length) return KOVAMXF_ERR_INVALID;
  if (!assign(file->video_params, value.data, value.length, "%s: alloc for video parameter buffer failed",
              "kovamxf_read_kova_video_params"))
    return KOVAMXF_ERR_ALLOC;
  std::vector<uint8_t>& out = file->video_params.data;
  put32(out, 0, value.data);
  put16(out, 4, value.data);
  put16(out, 6, value.data);
  // The words fill bytes 8 to 83, ending right before the length at 84.
  // kovamxf_get_clip_video_params hands them out as a uint32_t array, which works only because
  // they are swapped here.
  for (size_t i = 0; i < 19; ++i) put32(out, 8 + 4 * i, value.data);
  put16(out, 84, value.data);
  record_slot(file, kSlotVideo, value);
  return 0;
}

// The design data is kept byte for byte, with no check of its layout and no change of byte order.
int32_t read_design_item(kovamxf_file_t* file, kovamxf_region_t set) {
  kovamxf_region_t value{};
  int32_t result = item(file, set, KOVAMXF_UL_LUT_DESIGN_DATA, &value);
  if (result == KOVAMXF_ERR_NO_MATCH) {
    kovamxf_log(2, "%s: no LUT3D design data found", "kovamxf_read_kova_lut_design_data");
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  if (result) return result;
  if (!assign(file->design_data, value.data, value.length, "%s: alloc for LUT3D design data buffer failed",
              "kovamxf_read_kova_lut_design_data"))
    return KOVAMXF_ERR_ALLOC;
  record_slot(file, kSlotDesign, value);
  return 0;
}

int32_t read_look_item(kovamxf_file_t* file, kovamxf_region_t set) {
  kovamxf_region_t value{};
  int32_t result = item(file, set, KOVAMXF_UL_LOOK_FILE_INFORMATION, &value);
  // A missing look item is a success, unlike missing video parameters or design data. The search
  // over older generations therefore stops for this item, and the overall reading does not fail
  // because of it.
  if (result == KOVAMXF_ERR_NO_MATCH) {
    kovamxf_log(2, "%s: no look file information found", "kovamxf_read_kova_look_file_information");
    return 0;
  }
  if (result) return result;
  // The name starts at byte 10 and has room for 64 bytes, up to the 16-bit length at 74. That
  // length counts the bytes that follow from 76. The size test comes first because both fields are
  // read from the item.
  if (value.length < 76 || be16(value.data + 8) > kLookNameSize || 76ull + be16(value.data + 74) > value.length) {
    kovamxf_log(0, "%s: look file information of %" PRIu64 " bytes is malformed", "kovamxf_read_kova_look_file_information",
                value.length);
    return KOVAMXF_ERR_INVALID;
  }
  if (!assign(file->look_info, value.data, value.length, "%s: alloc for look file information buffer failed",
              "kovamxf_read_kova_look_file_information"))
    return KOVAMXF_ERR_ALLOC;
  std::vector<uint8_t>& out = file->look_info.data;
  put32(out, 0, value.data);
  for (size_t at : {4, 6, 8, 74}) put16(out, at, value.data);
  record_slot(file, kSlotLook, value);
  return 0;
}

// Common entry of the five public readers: it checks the arguments and turns away writers before
// the reader touches the set. The function name is passed in so that the log names the public
// call.
int32_t with_set(kovamxf_file_t* file, kovamxf_region_t set, int32_t (*reader)(kovamxf_file_t*, kovamxf_region_t),
                 const char* function) {
  if (!file || !file->header.data || !set.data) {
    kovamxf_log(0, "%s called wrong", function);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, function)) return r;
  return reader(file, set);
}

// Reads the maker metadata at most once. When it was read before, the answer is 0 even if that
// reading failed, so callers look at the buffers and not at this result alone.
int32_t ensure_maker(kovamxf_file_t* file) {
  if (file->maker_read) return 0;
  return kovamxf_read_kova_metadata(file);
}

// The colour-processing set of one generation of the header metadata.
bool colour_processing_set(kovamxf_file_t* file, int32_t generation, kovamxf_region_t* set) {
  const uint8_t* uid = nullptr;
  if (kovamxf_find_generation_uid_by_index(file, &uid, nullptr, generation) != 0) return false;
  uint8_t ber = 0;
  return kovamxf_find_section_of_generation_with_len(file, set, &ber, file->header,
                                                     kovamxf_ul(KOVAMXF_UL_COLOUR_PROCESSING_SET), uid) == 0;
}

}  // namespace

int32_t kovamxf_read_kova_4k_header(kovamxf_file_t* file, kovamxf_region_t set) {
  return with_set(file, set, read_header_item, __func__);
}
int32_t kovamxf_read_kova_lut_data(kovamxf_file_t* file, kovamxf_region_t set) {
  return with_set(file, set, read_lut_items, __func__);
}
int32_t kovamxf_read_kova_video_params(kovamxf_file_t* file, kovamxf_region_t set) {
  return with_set(file, set, read_video_item, __func__);
}
int32_t kovamxf_read_kova_lut_design_data(kovamxf_file_t* file, kovamxf_region_t set) {
  return with_set(file, set, read_design_item, __func__);
}
int32_t kovamxf_read_kova_look_file_information(kovamxf_file_t* file, kovamxf_region_t set) {
  return with_set(file, set, read_look_item, __func__);
}

// Walks the generations from the active one back to 0 and takes each kind of item from the newest
// set whose reader succeeds. The items of one clip can thus come from different generations.
int32_t kovamxf_read_kova_metadata(kovamxf_file_t* file) {
  if (!file || !file->header.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  int32_t (*const readers[5])(kovamxf_file_t*, kovamxf_region_t) = {
      kovamxf_read_kova_4k_header, kovamxf_read_kova_lut_data, kovamxf_read_kova_video_params,
      kovamxf_read_kova_lut_design_data, kovamxf_read_kova_look_file_information};
  // These values remain when no generation has a colour-processing set, so the function then
  // answers "not available".
  int32_t results[5] = {KOVAMXF_ERR_NOT_AVAILABLE, KOVAMXF_ERR_NOT_AVAILABLE, KOVAMXF_ERR_NOT_AVAILABLE,
                        KOVAMXF_ERR_NOT_AVAILABLE, KOVAMXF_ERR_NOT_AVAILABLE};
  for (int32_t generation = file->active_generation; generation >= 0; --generation) {
    kovamxf_region_t set{};
    if (!colour_processing_set(file, generation, &set)) continue;
    bool all = true;
    for (int i = 0; i < 5; ++i) {
      // Only readers that have not succeeded yet run again. If the newest set yields the header
      // but no video parameters, the next older set is asked for the video parameters and the
      // header stays.
      if (results[i] != 0) results[i] = readers[i](file, set);
      all = all && results[i] == 0;
    }
    if (all) break;
  }
  // Set after a failed search too, so that the getters do not repeat the walk on each call.
  file->maker_read = true;
  // Kept apart from the overall result because kovamxf_get_clip_kova_4k_header must report on the
  // header alone, whatever happened to the LUT or look items.
  file->camera_header_status = results[0] == KOVAMXF_ERR_NO_MATCH ? KOVAMXF_ERR_NOT_AVAILABLE : results[0];
  // Header, LUTs and look information decide the result, in that order. Missing or damaged video
  // parameters and design data are left for their own getters to report.
  for (int i : {0, 1, 4})
    if (results[i] != 0) return results[i] == KOVAMXF_ERR_NO_MATCH ? KOVAMXF_ERR_NOT_AVAILABLE : results[i];
  return 0;
}

// Answers 1 or 0, or a negative-style error code for a null file or header. It only looks for the
// set and reads no item, so a 1 does not promise that any item is present or well formed.
int32_t kovamxf_has_kova_metadata(kovamxf_file_t* file) {
  if (!file || !file->header.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  for (int32_t generation = file->active_generation; generation >= 0; --generation) {
    kovamxf_region_t set{};
    if (colour_processing_set(file, generation, &set)) return 1;
  }
  return 0;
}

// Fills slots 9 to 11 from the extended sets of the generations, and 13 to 15 from the extended
// subdescriptor. The same three items are looked up in both places, and the order of ids fixes the
// slot of each.
int32_t kovamxf_read_kova_metadata_new(kovamxf_file_t* file) {
  if (!file || !file->header.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = ensure_geometry(file)) return r;
  const kovamxf_ul_id ids[3] = {KOVAMXF_UL_RDD18_CAMERA_UNIT, KOVAMXF_UL_RDD18_LENS_UNIT, KOVAMXF_UL_USER_ACQUISITION};
  for (int32_t generation = file->active_generation; generation >= 0; --generation) {
    const uint8_t* uid = nullptr;
    if (kovamxf_find_generation_uid_by_index(file, &uid, nullptr, generation) != 0) continue;
    kovamxf_region_t set{};
    uint8_t ber = 0;
    if (kovamxf_find_section_of_generation_with_len(file, &set, &ber, file->header,
                                                    kovamxf_ul(KOVAMXF_UL_RDD18_EXTENDED_SET), uid) != 0)
      continue;
    for (int i = 0; i < 3; ++i) {
      // The walk goes from new to old, so a filled slot already holds the newest value and must be
      // kept. This also makes a repeated call harmless to slots found earlier.
      if (file->md_slots[0][9 + i].length) continue;
      kovamxf_region_t value{};
      if (kovamxf_find_item(file, set, ids[i], &value) == 0) {
        record_slot(file, 9 + uint32_t(i), value);
        kovamxf_log(6, "%s: %" PRIu64 "@%u", __func__, value.length, file->md_slots[0][9 + i].offset);
      }
    }
  }
  uint32_t count = 0;
  if (file->sub_descriptors.data && batch(file->sub_descriptors, 16, &count) && count) {
    kovamxf_region_t set{};
    uint8_t ber = 0;
    kovamxf_region_t uid{};
    if (kovamxf_find_section_with_len(file, &set, &ber, file->header,
                                      kovamxf_ul(KOVAMXF_UL_RDD18_EXTENDED_SUBDESCRIPTOR)) == 0 &&
        kovamxf_find_item(file, set, KOVAMXF_UL_INSTANCE_UID, &uid) == 0 && uid.length >= 16) {
      // The subdescriptor counts only if its instance UID appears in the list of sub_descriptors.
      // The entries are 16 bytes each and start after 8 leading bytes, so entry 2 lies at byte 40.
      bool referenced = false;
      for (uint32_t i = 0; i < count; ++i)
        referenced = referenced || std::memcmp(file->sub_descriptors.data + 8 + 16 * i, uid.data, 16) == 0;
      if (!referenced) {
        kovamxf_log(2, "%s: no stream metadata found", __func__);
      } else {
        for (int i = 0; i < 3; ++i) {
          kovamxf_region_t value{};
          if (kovamxf_find_item(file, set, ids[i], &value) == 0)
            file->md_slots[0][13 + i] = {uint32_t(value.length), uint32_t(value.data - file->header.data)};
        }
      }
    }
  }
  // Success depends on the three stream slots alone. Slots 9 to 11 may have been filled even when
  // this returns "not available", and they can still be fetched.
  for (int i = 13; i <= 15; ++i)
    if (!file->md_slots[0][i].length) return KOVAMXF_ERR_NOT_AVAILABLE;
  return 0;
}

// The caller's buffer must hold 4096 bytes, since the full padded block is copied whatever the
// length of the item in the file.
int32_t kovamxf_get_clip_kova_4k_header(kovamxf_file_t* file, uint8_t* header) {
  if (!file || !header) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Only the header's own reading decides, so that the first call answers as
  // every later one: a missing or damaged LUT or look item fails the reading
  // of the maker metadata, yet leaves the header read.
  ensure_maker(file);
  if (file->camera_header.data.empty()) return file->camera_header_status;
  std::memcpy(header, file->camera_header.data.data(), kHeaderSize);
  return 0;
}

namespace {

// The older-scheme getters read the maker metadata once when it has not been
// read yet; a missing item then is "not available".
int32_t maker_buffer(kovamxf_file_t* file, const kovamxf_maker_buffer_t& buffer, const char* message,
                     const char* function) {
  // The result of the reading is deliberately ignored: one damaged item must not hide another that
  // was read well. Whether this buffer has content decides.
  if (!file->maker_read) ensure_maker(file);
  if (buffer.data.empty()) {
    kovamxf_log(2, message, function);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  return 0;
}

}  // namespace

// Hands out the stored LUT record and, if asked, builds a 192-byte descriptor from it and the look
// information. The record stays owned by the file, and the caller must not free it.
int32_t kovamxf_get_clip_lut(kovamxf_file_t* file, int32_t index, const uint8_t** lut, uint8_t* descriptor) {
  if (!file || !lut) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (index < 0 || index >= 4) {
    kovamxf_log(0, "%s: called with invalid key %d", __func__, index);
    return KOVAMXF_ERR_PARAM;
  }
  if (!file->maker_read) ensure_maker(file);
  const std::vector<uint8_t>& record = file->luts[index].data;
  if (record.empty()) {
    kovamxf_log(2, "%s: no LUT data for %d available", __func__, index);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  *lut = record.data();
  if (!descriptor) return 0;
  std::memset(descriptor, 0, 192);
  // Words go out in host byte order, like the fields of the records they are built from.
  auto word = [&](size_t at, uint32_t value) { std::memcpy(descriptor + at, &value, 4); };
  std::memcpy(descriptor, "KOVLUT3D", 8);
  word(8, 1);
  word(16, 192);
  uint16_t n = 0, name_length = 0;
  std::memcpy(&n, record.data() + 24, 2);
  std::memcpy(&name_length, record.data() + 26, 2);
  static constexpr size_t kPrefix = 29;  // "com.apple.proapps.colorspace."
  // The name length comes from the record and is not checked on its own at reading, so it is
  // limited to the bytes that exist. The subtraction cannot wrap, as read_lut_items refuses
  // records under 28 bytes.
  size_t available = std::min<size_t>(name_length, record.size() - 28);
  if (available > kPrefix && available - kPrefix <= 63)
    std::memcpy(descriptor + 100, record.data() + 28 + kPrefix, available - kPrefix);
  const std::vector<uint8_t>& look = file->look_info.data;
  if (!look.empty()) {
    uint16_t length = 0;
    std::memcpy(&length, look.data() + 8, 2);
    // The field at 36 has 64 bytes before the next one at 100. At most 63 are copied, so the
    // cleared last byte ends the name; a name of 64 bytes loses its last one.
    if (length > kLookNameSize) {
      kovamxf_log(2, "%s: look file name length too long (%u)", __func__, length);
      length = 63;
    }
    std::memcpy(descriptor + 36, look.data() + 10, std::min<size_t>(length, 63));
  }
  // Three 16-bit samples per grid point. A grid of 33 gives 33 * 33 * 33 * 6 = 215622 bytes,
  // rounded up to 215624, and the word at 168 becomes 215636.
  uint64_t lut_bytes = uint64_t(n) * n * n * 3 * 2;
  word(164, 0xffffffff);
  word(168, uint32_t(((lut_bytes + 3) & ~uint64_t(3)) + 12));
  word(172, 0xffffffff);
  word(176, file->video_params.data.empty() ? 64 : 140);
  word(180, 0xffffffff);
  uint16_t design = 0;
  if (!look.empty()) std::memcpy(&design, look.data() + 74, 2);
  // The length at byte 74 is already in host order. Zero, or no look record at all, is written as
  // 0xffffffff.
  word(184, design ? design : 0xffffffff);
  return 0;
}

int32_t kovamxf_get_clip_look_information(kovamxf_file_t* file, const uint8_t** record) {
  if (!file || !record) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = maker_buffer(file, file->look_info, "%s: no look file information available", __func__)) return r;
  *record = file->look_info.data.data();
  return 0;
}

int32_t kovamxf_get_clip_lut_design_data(kovamxf_file_t* file, const uint8_t** data, uint32_t* length) {
  if (!file || !data || !length) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = maker_buffer(file, file->design_data, "%s: no lut design data available", __func__)) return r;
  *data = file->design_data.data.data();
  *length = uint32_t(file->design_data.data.size());
  return 0;
}

// Returns the 19 words in host order, skipping the 8 bytes before them. The pointer leads into the
// file's buffer, whose start is aligned for any basic type, so an offset of 8 suits uint32_t.
int32_t kovamxf_get_clip_video_params(kovamxf_file_t* file, const uint32_t** values) {
  if (!file || !values) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = maker_buffer(file, file->video_params, "%s: no video parameter v2 data available", __func__)) return r;
  *values = reinterpret_cast<const uint32_t*>(file->video_params.data.data() + 8);
  return 0;
}

// Gives the same record as kovamxf_get_clip_video_params, but from its first byte, so the leading
// fields and the trailing bytes can be reached too.
int32_t kovamxf_get_clip_look_params(kovamxf_file_t* file, const uint8_t** record) {
  if (!file || !record) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = maker_buffer(file, file->video_params, "%s: no look parameter v2 data available", __func__)) return r;
  *record = file->video_params.data.data();
  return 0;
}

// Points at the item inside the header itself, so its numbers are still big-endian, unlike those
// in the converted buffers. It starts no reading: a slot stays "not available" until one of the
// readers has filled it.
int32_t kovamxf_get_clip_metadata_ref(kovamxf_file_t* file, int32_t slot, const uint8_t** pointer) {
  if (!file || !pointer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (slot < 0 || slot > 11) return KOVAMXF_ERR_PARAM;
  const auto& s = file->md_slots[0][slot];
  if (!s.length) return KOVAMXF_ERR_NOT_AVAILABLE;
  *pointer = file->header.data + s.offset;
  return int32_t(std::min<uint32_t>(s.length, INT32_MAX));
}

// Copies at most maximum bytes and returns how many, so a cut is not reported as an error. For an
// item of 4096 bytes and a maximum of 100 it returns 100; kovamxf_get_clip_metadata_size gives the
// full length.
int32_t kovamxf_get_clip_metadata(kovamxf_file_t* file, int32_t slot, uint32_t maximum, uint8_t* buffer) {
  if (!file || !buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (slot < 0 || slot > 8) return KOVAMXF_ERR_PARAM;
  const uint8_t* pointer = nullptr;
  int32_t length = kovamxf_get_clip_metadata_ref(file, slot, &pointer);
  if (length < 0) return length;
  uint32_t copy = std::min<uint32_t>(maximum, uint32_t(length));
  std::memcpy(buffer, pointer, copy);
  return int32_t(copy);
}

// An empty slot gives 0 here, where kovamxf_get_clip_metadata_ref gives an error.
int32_t kovamxf_get_clip_metadata_size(kovamxf_file_t* file, int32_t slot) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (slot < 0 || slot > 8) return KOVAMXF_ERR_PARAM;
  return int32_t(std::min<uint32_t>(file->md_slots[0][slot].length, INT32_MAX));
}

// Slots 13 to 15 hold per-track items, with the track choosing the row of md_slots.
// kovamxf_read_kova_metadata_new must have run before, and it fills row 0.
int32_t kovamxf_get_track_metadata_ref(kovamxf_file_t* file, int32_t slot, int32_t track, const uint8_t** pointer) {
  if (!file || !pointer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (slot < 13 || slot > 15 || track < 0 || track > 1) return KOVAMXF_ERR_PARAM;
  const auto& s = file->md_slots[track][slot];
  if (!s.length) return KOVAMXF_ERR_NOT_AVAILABLE;
  *pointer = file->header.data + s.offset;
  return int32_t(std::min<uint32_t>(s.length, INT32_MAX));
}

// Finds the header section with the given 16-byte key whose value starts with the given 16-byte
// identifier. The pointer and length returned include the identifier.
int32_t kovamxf_get_extref_metadata_ref(kovamxf_file_t* file, const uint8_t* key, const uint8_t* identifier,
                                        const uint8_t** pointer) {
  if (!file || !key || !identifier || !pointer || !file->header.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_ul_entry_t entry{};
  std::memcpy(entry.key, key, 16);
  // A mask of all ones asks for the whole key to match, with no byte left open.
  std::memset(entry.mask, 0xff, 16);
  uint64_t at = 0;
  while (at < file->header.length) {
    kovamxf_region_t rest{file->header.data + at, file->header.length - at};
    kovamxf_region_t value{};
    uint8_t ber = 0;
    if (kovamxf_find_section_with_len(file, &value, &ber, rest, &entry) != 0) break;
    if (value.length >= 16 && std::memcmp(value.data, identifier, 16) == 0) {
      *pointer = value.data;
      return int32_t(std::min<uint64_t>(value.length, INT32_MAX));
    }
    // Continues right behind the value just rejected, so several sections with the same key are
    // tested in file order and each pass moves forward.
    at = uint64_t(value.data + value.length - file->header.data);
  }
  return KOVAMXF_ERR_NOT_AVAILABLE;
}
