// Per-frame dynamic metadata: the 256-byte block of a frame's system item and
// the frame's camera header built from it.
#include <algorithm>
#include <cinttypes>
#include <utility>
#include <cstring>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

constexpr size_t kBlockSize = 256;

// The block holds its numbers in big-endian order and the camera header in little-endian, so
// values are loaded with be32 and stored through here.
void put_le32(uint8_t* header, size_t at, uint32_t value) { Kova::storeLittle32(header + at, value); }

}  // namespace

// The region may run past the system item, as the set is searched for by key. block must have room
// for 256 bytes and is written on success only.
int32_t kovamxf_dyn_metadata(kovamxf_file_t* file, kovamxf_region_t system_item, uint8_t* block) {
  if (!file || !system_item.data || !block) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_region_t set{};
  uint8_t ber = 0;
  int32_t result =
      kovamxf_find_section_with_len(file, &set, &ber, system_item, kovamxf_ul(KOVAMXF_UL_PICTURE_METADATA_SET));
  if (result) return result;
  uint64_t at = 0;
  while (at < set.length) {
    // Every element, its tag and length included, lies inside the set.
    if (set.length - at < 3 || set.data[at] != 0x88 || be16(set.data + at + 1) > set.length - at - 3) {
      kovamxf_log(0, "%s: parse error in picture metadata set", __func__);
      return KOVAMXF_ERR_INVALID;
    }
    // The elements follow each other as tag 0x88, a 2-byte length and the value. A length of 280
    // moves the walk on by 283 bytes.
    uint64_t length = be16(set.data + at + 1);
    kovamxf_region_t element{set.data + at + 3, length};
    kovamxf_region_t lens{};
    result = kovamxf_find_section_with_len(file, &lens, &ber, element, kovamxf_ul(KOVAMXF_UL_RDD18_LENS_UNIT));
    if (result == 0) {
      kovamxf_region_t value{};
      result = kovamxf_find_item(file, lens, KOVAMXF_UL_DYNAMIC_BLOCK, &value);
      // A lens unit without the block does not end the search, the next element is tried. Any
      // other failure means damaged data and stops it.
      if (result == 0) {
        // The length must match exactly, because the copy below always takes 256 bytes.
        if (value.length != kBlockSize) {
          kovamxf_log(0, "%s: dynamic metadata block has wrong size %" PRIu64, __func__, value.length);
          return KOVAMXF_ERR_INVALID;
        }
        std::memcpy(block, value.data, kBlockSize);
        return 0;
      }
      if (result != KOVAMXF_ERR_NO_MATCH) {
        kovamxf_log(0, "%s: parse error in picture metadata set", __func__);
        return KOVAMXF_ERR_INVALID;
      }
    } else if (result != KOVAMXF_ERR_NO_MATCH && result != KOVAMXF_ERR_NO_KEY) {
      return result;
    }
    at += 3 + length;
  }
  return KOVAMXF_ERR_NO_MATCH;
}

// Reads only the bytes ahead of the picture, picture_delta of them, so the picture itself need not
// be loaded.
int32_t kovamxf_get_frame_dyn_metadata(kovamxf_file_t* file, uint64_t frame, uint8_t* block) {
  if (!file || !block) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!file->scratch.data) {
    kovamxf_log(0, "%s: scratch buffer not initialized", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  uint64_t offset = 0;
  int32_t result = kovamxf_get_cp_offset(file, frame, &offset);
  if (result) return result;
  const uint8_t* data = nullptr;
  uint64_t available = 0;
  result = read_scratch(file, offset, file->picture_delta, &data, &available, __func__);
  if (result) return result;
  // The read can return more or fewer bytes than asked. The smaller count keeps the search within
  // both the header part and the bytes really read.
  kovamxf_region_t view{const_cast<uint8_t*>(data), std::min<uint64_t>(available, file->picture_delta)};
  // The continuity count and UMID are compared with the frame number only for files opened with
  // verification, before any metadata is taken from the package.
  if (file->open_flags & KOVAMXF_OPEN_VERIFY) {
    if ((result = kovamxf_check_smp_cont_count(file, frame, view))) return result;
    if ((result = kovamxf_check_pms_umid(file, frame, view))) return result;
  }
  return kovamxf_dyn_metadata(file, view, block);
}

int32_t kovamxf_get_cp_dyn_metadata(kovamxf_file_t* file, const kovamxf_media_buffer_t* cp, uint8_t* block) {
  if (!file || !cp || !block) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!cp->data) {
    kovamxf_log(0, "%s: buffer must be host-accessible", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  // picture_delta limits the region below, so the geometry has to be known first. No frame lookup
  // has been made on this path.
  if (int32_t r = ensure_geometry(file)) return r;
  return kovamxf_dyn_metadata(file, kovamxf_region_t{cp->data, file->picture_delta}, block);
}

// Overwrites selected fields and leaves the rest of the header as the clip gave it. The last write
// ends at 1124, so the header must be at least that long.
int32_t kovamxf_overlay_dynamic_metadata(uint8_t* header, const uint8_t* block) {
  if (!header || !block) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Copied byte for byte without a change of byte order, like the two bytes at 188 further down.
  std::memcpy(header + 312, block, 4);
  put_le32(header, 308, 1);
  const struct {
    size_t from, to;
  } words[] = {{80, 396}, {164, 888}, {168, 892}, {172, 900}};
  // Each value changes byte order: 00 00 01 90 at 80 in the block is 400 and becomes 90 01 00 00
  // at 396 in the header.
  for (const auto& w : words) put_le32(header, w.to, be32(block + w.from));
  // Only when all three values are 0xffff do the header's own ones stay. If just one or two are,
  // all three are still copied.
  if (!(be16(block + 176) == 0xffff && be16(block + 180) == 0xffff && be16(block + 184) == 0xffff))
    for (const auto& h : {std::pair<size_t, size_t>{176, 952}, {180, 956}, {184, 960}}) {
      uint16_t v = be16(block + h.first);
      header[h.second] = uint8_t(v);
      header[h.second + 1] = uint8_t(v >> 8);
    }
  std::memcpy(header + 988, block + 188, 2);
  const struct {
    size_t from, to;
  } tail[] = {{224, 1116}, {228, 1120}, {232, 100}, {236, 108}};
  for (const auto& w : tail) put_le32(header, w.to, be32(block + w.from));
  return 0;
}

// The clip's header is fetched first as the base and the frame's values go over it. If the frame's
// metadata cannot be read, header already holds the clip's values although an error is returned.
int32_t kovamxf_get_frame_kova_metadata(kovamxf_file_t* file, uint64_t frame, uint8_t* header) {
  if (!file || !header) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  int32_t result = kovamxf_get_clip_kova_4k_header(file, header);
  if (result) return result;
  uint8_t block[kBlockSize];
  if ((result = kovamxf_get_frame_dyn_metadata(file, frame, block))) return result;
  kovamxf_overlay_dynamic_metadata(header, block);
  // The frame number is counted from the clip's start timecode: start 90000 and frame 10 give
  // 90010. The timecode stored at 424 is derived from this count.
  uint32_t count = uint32_t(file->start_timecode + frame);
  put_le32(header, 428, count);
  const uint32_t rate = Kova::loadLittle32(header + 420);
  // The drop-frame flag is the top bit of this word, so the shift leaves 0 or 1.
  const int drop = int(Kova::loadLittle32(header + 432) >> 31);
  put_le32(header, 424, kovamxf_frames_to_timecode(rate, drop, count));
  return 0;
}

// On success returns the length of the value and points into the package's own buffer without
// copying, so the pointer lives no longer than that buffer. On an error the pointer is left
// untouched.
int32_t kovamxf_dynmeta_ref_from_cp(kovamxf_file_t* file, const kovamxf_cp_descriptor_t* cp, uint32_t type,
                                    const uint8_t** pointer) {
  if (!file || !cp || !pointer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // A clip with a data element key keeps its metadata there and answers to types 20 to 22,
  // matching the split in kovamxf_put_frame_metadata_cp.
  uint32_t with_data = file->data_key ? 1 : 0;
  bool data_type = type >= 20 && type <= 22;
  bool plain_type = type >= 17 && type <= 19;
  if ((with_data && !data_type) || (!with_data && !plain_type)) {
    kovamxf_log(0, "%s: dmds %u and type %u do not match", __func__, with_data, type);
    return KOVAMXF_ERR_PARAM;
  }
  if (!with_data) {
    kovamxf_log(0, "%s: not yet implemented for dmds %u", __func__, with_data);
    return KOVAMXF_ERR_PARAM;
  }
  if (!cp->data.data) {
    kovamxf_log(0, "%s: media buffer needs to be mapped!", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  if (cp->data_size < 20) return KOVAMXF_ERR_INVALID;
  // In the order of types 20, 21 and 22, the same pairing data_element uses when writing. The type
  // check above keeps the index within 0 to 2.
  const kovamxf_ul_id ids[3] = {KOVAMXF_UL_RDD18_CAMERA_UNIT, KOVAMXF_UL_RDD18_LENS_UNIT, KOVAMXF_UL_USER_ACQUISITION};
  // Skips the data element's own 16-byte key and 4-byte length so that the search starts at the
  // items inside it.
  kovamxf_region_t area{cp->data.data + 20, cp->data_size - 20u};
  kovamxf_region_t value{};
  uint8_t ber = 0;
  int32_t result = kovamxf_find_section_with_len(file, &value, &ber, area, kovamxf_ul(ids[type - 20]));
  if (result) {
    kovamxf_log(2, "%s: no item of type %u found", __func__, type);
    return result;
  }
  *pointer = value.data;
  // The length shares the return value with the error codes, so it is capped to stay positive.
  return int32_t(std::min<uint64_t>(value.length, INT32_MAX));
}
