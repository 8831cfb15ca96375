// Header metadata: the preface, the package tree, the essence descriptors and
// the clip properties the getters hand out.
#include <cinttypes>
#include <cstring>
#include <utility>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

// The value of a set found first in the header metadata.
int32_t first_set(kovamxf_file_t* file, kovamxf_ul_id id, kovamxf_region_t* set) {
  uint8_t ber = 0;
  return kovamxf_find_section_with_len(file, set, &ber, file->header, kovamxf_ul(id));
}

// An optional or required fixed-width item: -9 on a wrong length.
int32_t fixed_item(kovamxf_file_t* file, kovamxf_region_t set, kovamxf_ul_id id, const uint8_t** value,
                   const char* message, const char* function) {
  // On success the value points into the set's own bytes and nothing is copied, so it lasts only
  // as long as the memory behind the set.
  kovamxf_region_t item{};
  int32_t result = kovamxf_find_item(file, set, id, &item);
  // A missing item comes back with the find call's own code, so a caller can tell it from a wrong
  // length; the colour label loop of the picture descriptor depends on that.
  if (result) return result;
  // Callers go on to read with be32 or be64 without looking at the length again, so the dictionary
  // length of an item must agree with the width its caller reads.
  if (item.length != uint64_t(kovamxf_ul(id)->length)) {
    if (message) kovamxf_log(0, message, function);
    return KOVAMXF_ERR_INVALID;
  }
  *value = item.data;
  return 0;
}

// Common entry of the getters: a null file is a parameter error, a file that is not a reader a
// mode error, and a reader whose geometry is not yet known is initialised on the spot. Zero means
// the fields can be read.
int32_t getter_setup(kovamxf_file_t* file, const char* function) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return KOVAMXF_ERR_PARAM;
  }
  if (!is_reader(file)) return KOVAMXF_ERR_MODE;
  // As long as the flag is clear, a getter that comes through here runs the full set-up; once it
  // is set, the getter is a plain field read.
  if (file->cp_state & KOVAMXF_CP_GEOMETRY) return 0;
  return kovamxf_init_cp_internals(file);
}

// The list takes pointers of different types as const void*, which lets a getter check its file
// and its outputs in one call. The first null one is logged and ends the check.
bool missing(const char* function, std::initializer_list<const void*> pointers) {
  for (const void* p : pointers)
    if (!p) {
      kovamxf_log(0, "%s: called with 0 pointer", function);
      return true;
    }
  return false;
}

// Returns the dictionary entry, not the bytes from the file. That gives the label a fixed address,
// which kovamxf_get_video_matrix_coefficients relies on when it compares pointers. Null means that
// none of the ids fits.
const kovamxf_ul_entry_t* match_label(const uint8_t* label, std::initializer_list<kovamxf_ul_id> ids) {
  for (kovamxf_ul_id id : ids)
    if (kovamxf_check_key(label, kovamxf_ul(id)) == 0) return kovamxf_ul(id);
  return nullptr;
}

uint32_t bayer_code(uint32_t value, const char* function) {
  switch (value) {
    case 0x47524247: return 0;
    case 0x47425247: return 1;
    case 0x52474742: return 2;
    case 0x42474752: return 3;
    default:
      // An unknown value does not fail the parse: it is logged and treated like the last known
      // code, 3.
      kovamxf_log(0, "%s: invalid bayer pattern value 0x%08x, using default", function, value);
      return 3;
  }
}

}  // namespace

// content_storage may be null, as in kovamxf_parse_header; otherwise it must have room for the 16
// bytes of the reference. Identifications and content storage are required, the DM schemes are
// not.
int32_t kovamxf_parse_preface(kovamxf_file_t* file, uint8_t* content_storage) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  kovamxf_region_t preface{};
  int32_t result = first_set(file, KOVAMXF_UL_PREFACE, &preface);
  if (result) {
    kovamxf_log(2, "%s: error in preface set", __func__);
    return result;
  }
  kovamxf_region_t item{};
  result = kovamxf_find_item(file, preface, KOVAMXF_UL_IDENTIFICATIONS, &item);
  if (result) {
    kovamxf_log(2, "%s: no identifications in preface set", __func__);
    return result;
  }
  file->identifications = item.data;
  file->identifications_length = item.length;
  result = kovamxf_find_item(file, preface, KOVAMXF_UL_CONTENT_STORAGE, &item);
  // The copy below takes 16 bytes, so a shorter item is turned into an error first.
  if (result == 0 && item.length < 16) result = KOVAMXF_ERR_INVALID;
  if (result) {
    kovamxf_log(2, "%s: no content storage reference in preface set", __func__);
    return result;
  }
  if (content_storage) std::memcpy(content_storage, item.data, 16);
  if (kovamxf_find_item(file, preface, KOVAMXF_UL_DM_SCHEMES, &item) == 0) {
    kovamxf_log(4, "%s: DM Schemes batch found", __func__);
    uint32_t count = 0;
    // The array begins with 8 bytes for count and element size, and the elements follow at 8 + 16
    // * i, so the third one is at 40. A malformed array is passed over, since the item is
    // optional.
    if (batch(item, 16, &count))
      for (uint32_t i = 0; i < count; ++i)
        if (kovamxf_check_key(item.data + 8 + 16 * i, kovamxf_ul(KOVAMXF_UL_RDD18_DM_FRAMEWORK)) == 0) {
          kovamxf_log(4, "detected KOVA RDD18-based DM Scheme");
          file->dm_scheme = 2;
        }
  }
  return 0;
}

// Walks the package tree: content storage, its package references, the material package for dates
// and UMID, the source package for its descriptor, the sound sub-descriptors for the channel
// count, and last the timecode component. Fields are stored on the way, so after an error the
// earlier ones already hold values from this header.
int32_t kovamxf_init_cp(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  kovamxf_region_t storage{};
  int32_t result = first_set(file, KOVAMXF_UL_CONTENT_STORAGE_SET, &storage);
  if (result) {
    kovamxf_log(0, "%s: content package error: content storage not found", __func__);
    return result;
  }
  kovamxf_region_t packages{};
  result = kovamxf_find_item(file, storage, KOVAMXF_UL_PACKAGES, &packages);
  if (result) {
    kovamxf_log(0, "%s: no packages in content storage", __func__);
    return result;
  }
  uint32_t count = 0;
  if (!batch(packages, 16, &count)) {
    kovamxf_log(0, "%s: packages element size in content storage is %u", __func__,
                packages.length >= 8 ? be32(packages.data + 4) : 0u);
    return 0;
  }
  // A material and a source package are both needed below, hence at least two references. Fewer
  // are logged, but the result is still 0 and the clip fields stay as they were.
  if (count < 2) {
    kovamxf_log(0, "%s: can not handle %u packages in content storage", __func__, count);
    return 0;
  }
  const uint8_t* references = packages.data + 8;
  kovamxf_region_t material{};
  uint8_t ber = 0;
  // The whole reference list goes into the lookup for the material package and again for the
  // source package, so their order in the content storage does not matter.
  result = kovamxf_find_section_of_instance_with_len(file, &material, &ber, file->header,
                                                     kovamxf_ul(KOVAMXF_UL_MATERIAL_PACKAGE), count, references);
  if (result) {
    kovamxf_log(0, "%s: content package error: faulty material package (%ld/%s)", __func__, long(result),
                kovamxf_error_text(result));
    return result;
  }
  struct Copy {
    kovamxf_ul_id id;
    uint8_t* destination;
    size_t size;
    const char* message;
  };
  const Copy copies[] = {
      {KOVAMXF_UL_PACKAGE_CREATION_DATE, file->creation_date, 8, "%s: no creation date in material package"},
      {KOVAMXF_UL_PACKAGE_MODIFIED_DATE, file->modified_date, 8, "%s: no modified date in material package"},
      {KOVAMXF_UL_PACKAGE_UID, file->umid, 32, "%s: no UMID in material package"},
  };
  for (const Copy& copy : copies) {
    kovamxf_region_t item{};
    result = kovamxf_find_item(file, material, copy.id, &item);
    // A longer item passes and is cut to copy.size; a shorter one would make the memcpy read past
    // the item.
    if (result == 0 && item.length < copy.size) result = KOVAMXF_ERR_INVALID;
    if (result) {
      kovamxf_log(0, copy.message, __func__);
      return result;
    }
    std::memcpy(copy.destination, item.data, copy.size);
  }
  kovamxf_region_t source{};
  result = kovamxf_find_section_of_instance_with_len(file, &source, &ber, file->header,
                                                     kovamxf_ul(KOVAMXF_UL_SOURCE_PACKAGE), count, references);
  if (result) {
    kovamxf_log(0, "%s: content package error: faulty source package (%ld/%s)", __func__, long(result),
                kovamxf_error_text(result));
    return result;
  }
  kovamxf_region_t descriptor{};
  result = kovamxf_find_item(file, source, KOVAMXF_UL_SOURCE_PACKAGE_DESCRIPTOR, &descriptor);
  if (result == 0 && descriptor.length < 16) result = KOVAMXF_ERR_INVALID;
  if (result) {
    kovamxf_log(0, "%s: no source package descriptor in source package set", __func__);
    return result;
  }
  // Reset before counting, because channels is incremented below and a second parse would
  // otherwise add to the first.
  file->picture_elements = 1;
  file->data_elements = 0;
  file->channels = 0;
  kovamxf_region_t multiple{};
  // Not finding a multiple descriptor is no error: the source package then refers to some other
  // descriptor, and channels stays 0.
  if (kovamxf_find_section_of_instance_with_len(file, &multiple, &ber, file->header,
                                                kovamxf_ul(KOVAMXF_UL_MULTIPLE_DESCRIPTOR), 1, descriptor.data) == 0) {
    kovamxf_region_t subs{};
    result = kovamxf_find_item(file, multiple, KOVAMXF_UL_SUBDESCRIPTOR_UIDS, &subs);
    if (result) {
      kovamxf_log(0, "%s: no subdescriptor array in multiple essence descriptor", __func__);
      return result;
    }
    uint32_t n = 0;
    if (!batch(subs, 16, &n)) {
      kovamxf_log(0, "%s: element size in multiple essence descriptor is %u", __func__,
                  subs.length >= 8 ? be32(subs.data + 4) : 0u);
      return 0;
    }
    // Sub-descriptors of other kinds, such as the picture's, fail the lookup and are skipped. Five
    // references with four matching sound descriptors give channels 4.
    for (uint32_t i = 0; i < n; ++i) {
      kovamxf_region_t sound{};
      const uint8_t* uid = subs.data + 8 + 16 * i;
      // Only a sound descriptor whose own Instance UID is the reference counts.
      if (kovamxf_find_section_of_instance_with_len(file, &sound, &ber, file->header,
                                                    kovamxf_ul(KOVAMXF_UL_AES3_DESCRIPTOR), 1, uid) == 0) {
        kovamxf_region_t own{};
        if (kovamxf_find_item(file, sound, KOVAMXF_UL_INSTANCE_UID, &own) == 0 && own.length >= 16 &&
            std::memcmp(own.data, uid, 16) == 0)
          ++file->channels;
      }
    }
  }
  kovamxf_region_t timecode{};
  // This is the first timecode component in the header metadata, not one looked up through a
  // package.
  result = first_set(file, KOVAMXF_UL_TIMECODE_COMPONENT, &timecode);
  if (result) {
    kovamxf_log(0, "%s: content package error", __func__);
    return result;
  }
  const uint8_t* value = nullptr;
  result = fixed_item(file, timecode, KOVAMXF_UL_COMPONENT_DURATION, &value, nullptr, __func__);
  if (result) {
    kovamxf_log(0, "%s: no duration in content package/timecode", __func__);
    return result;
  }
  file->duration = be64(value);
  result = fixed_item(file, timecode, KOVAMXF_UL_START_TIMECODE, &value, nullptr, __func__);
  if (result) {
    kovamxf_log(0, "%s: no start timecode in content package", __func__);
    return result;
  }
  file->start_timecode = be64(value);
  // Optional when reading: without them the time code counts at the edit
  // rate, without drop frame.
  file->timecode_base = 0;
  file->timecode_drop_frame = 0;
  // A wrong length is treated like a missing item here and leaves 0, while for the duration and
  // the start timecode above it ends the parse.
  if (fixed_item(file, timecode, KOVAMXF_UL_ROUNDED_TIMECODE_BASE, &value, nullptr, __func__) == 0)
    file->timecode_base = be16(value);
  if (fixed_item(file, timecode, KOVAMXF_UL_DROP_FRAME, &value, nullptr, __func__) == 0)
    file->timecode_drop_frame = value[0] != 0 ? 1 : 0;
  return 0;
}

// picture_descriptor must already hold the key of the descriptor to look for, and video_type must
// be set too, since it decides which of the later items are read.
int32_t kovamxf_parse_picture_essence_descriptor(kovamxf_file_t* file) {
  if (!file || !file->picture_descriptor) return KOVAMXF_ERR_PARAM;
  kovamxf_region_t set{};
  uint8_t ber = 0;
  int32_t result = kovamxf_find_section_with_len(file, &set, &ber, file->header, file->picture_descriptor);
  if (result) {
    kovamxf_log(0, "%s: no picture essence descriptor found", __func__);
    return result;
  }
  // A row with a null message still fails on a wrong length, just without a log line.
  struct Field {
    kovamxf_ul_id id;
    bool required;
    uint32_t* target;  // one word, or two for 8-byte items
    const char* message;
  };
  // These four fall back to 0 when absent. Frame layout, component depth, scanning direction and
  // aspect ratio get no default here and keep their earlier value.
  file->image_start_offset = file->image_end_offset = 0;
  file->display_x = file->display_y = 0;
  // The row order matters: stored sizes come before sampled ones and sampled before display ones,
  // because the loop derives a default from a row already handled.
  const Field fields[] = {
      {KOVAMXF_UL_IMAGE_START_OFFSET, false, &file->image_start_offset, "%s: invalid image start offset tag"},
      {KOVAMXF_UL_IMAGE_END_OFFSET, false, &file->image_end_offset, "%s: invalid image end offset tag"},
      {KOVAMXF_UL_STORED_WIDTH, true, &file->stored_width, nullptr},
      {KOVAMXF_UL_STORED_HEIGHT, true, &file->stored_height, "%s: invalid container height tag"},
      {KOVAMXF_UL_SAMPLED_WIDTH, false, &file->sampled_width, nullptr},
      {KOVAMXF_UL_SAMPLED_HEIGHT, false, &file->sampled_height, nullptr},
      {KOVAMXF_UL_DISPLAY_WIDTH, false, &file->display_width, nullptr},
      {KOVAMXF_UL_DISPLAY_HEIGHT, false, &file->display_height, "%s: invalid display height tag"},
      {KOVAMXF_UL_DISPLAY_X_OFFSET, false, &file->display_x, "%s: invalid display x offset tag"},
      {KOVAMXF_UL_DISPLAY_Y_OFFSET, false, &file->display_y, "%s: invalid display y offset tag"},
      {KOVAMXF_UL_SAMPLE_RATE, true, file->edit_rate, "%s: invalid sample rate tag"},
      {KOVAMXF_UL_FRAME_LAYOUT, false, &file->frame_layout, "%s: invalid frame layout tag"},
      {KOVAMXF_UL_COMPONENT_DEPTH, false, &file->component_depth, "%s: invalid component depth descriptor tag"},
      {KOVAMXF_UL_SCANNING_DIRECTION, false, &file->scanning_direction,
       "%s: invalid scanning direction descriptor tag"},
      {KOVAMXF_UL_ASPECT_RATIO, false, file->aspect_ratio, "%s: invalid aspect ratio descriptor tag"},
  };
  for (const Field& field : fields) {
    // Defaults of the sizes that follow from the ones before.
    if (field.id == KOVAMXF_UL_SAMPLED_WIDTH) file->sampled_width = file->stored_width;
    if (field.id == KOVAMXF_UL_SAMPLED_HEIGHT) file->sampled_height = file->stored_height;
    // With a stored width of 4096, a sampled width of 3840 and no display width item,
    // display_width becomes 3840; if the sampled item is missing too, it becomes 4096.
    if (field.id == KOVAMXF_UL_DISPLAY_WIDTH) file->display_width = file->sampled_width;
    if (field.id == KOVAMXF_UL_DISPLAY_HEIGHT) file->display_height = file->sampled_height;
    const uint8_t* value = nullptr;
    kovamxf_region_t item{};
    int32_t found = kovamxf_find_item(file, set, field.id, &item);
    if (found) {
      // Stored width, stored height and sample rate end the parse when missing. A missing optional
      // item leaves the default set just above, or the old value.
      if (field.required) {
        if (field.id == KOVAMXF_UL_SAMPLE_RATE)
          kovamxf_log(0, "%s: no sample rate found in picture essence descriptor", __func__);
        return found;
      }
      continue;
    }
    if (item.length != uint64_t(kovamxf_ul(field.id)->length)) {
      if (field.message) kovamxf_log(0, field.message, __func__);
      return KOVAMXF_ERR_INVALID;
    }
    value = item.data;
    // Three widths are handled: 1 byte, 4 bytes, and 8 bytes as two words. A 2-byte item would be
    // read as 4, so it cannot join the table as is; an 8-byte row needs a target with two
    // elements, like edit_rate.
    if (item.length == 1) {
      *field.target = value[0];
    } else {
      field.target[0] = be32(value);
      if (item.length == 8) field.target[1] = be32(value + 4);
    }
    if (field.id == KOVAMXF_UL_STORED_HEIGHT)
      kovamxf_log(4, "%s: video container size %ux%u", __func__, file->stored_width, file->stored_height);
  }
  kovamxf_log(4, "%s: video sampled (sensor) size %ux%u", __func__, file->sampled_width, file->sampled_height);
  kovamxf_log(4, "%s: video active size %ux%u", __func__, file->display_width, file->display_height);
  kovamxf_log(4, "%s: video display offset %u,%u", __func__, file->display_x, file->display_y);
  kovamxf_region_t subs{};
  // The array is kept as a region into the header and not parsed here; an empty region stands for
  // a picture without sub-descriptors.
  file->sub_descriptors =
      kovamxf_find_item(file, set, KOVAMXF_UL_SUB_DESCRIPTORS, &subs) == 0 ? subs : kovamxf_region_t{};

  if (file->video_type == KOVAMXF_VIDEO_KOVARAW) {
    const uint8_t* value = nullptr;
    result = fixed_item(file, set, KOVAMXF_UL_BAYER_PATTERN, &value, "%s: invalid bayer pattern descriptor tag",
                        __func__);
    if (result) return result;
    file->bayer_pattern = bayer_code(be32(value), __func__);
    return 0;
  }
  if (file->video_type != KOVAMXF_VIDEO_PRORES) return 0;
  // Other tools leave the colour labels out of an untagged picture; such a
  // picture is taken as BT.709, the rule of HD video. The coding label has no
  // such default (KOVAMXF_UL_COUNT): without it no decoder is known.
  struct Label {
    kovamxf_ul_id item;
    const kovamxf_ul_entry_t** target;
    std::initializer_list<kovamxf_ul_id> known;
    kovamxf_ul_id absent;
    const char* length_message;
    const char* unknown_message;
  };
  const Label labels[] = {
      {KOVAMXF_UL_PICTURE_CODING, &file->coding_label,
       {KOVAMXF_UL_PRORES_422_PROXY, KOVAMXF_UL_PRORES_422_LT, KOVAMXF_UL_PRORES_422, KOVAMXF_UL_PRORES_422_HQ,
        KOVAMXF_UL_PRORES_4444, KOVAMXF_UL_PRORES_4444_XQ},
       KOVAMXF_UL_COUNT, "%s: invalid coding label descriptor tag", "%s: unknown coding label key"},
      {KOVAMXF_UL_TRANSFER_CHARACTERISTIC, &file->transfer_label,
       {KOVAMXF_UL_TRANSFER_BT709, KOVAMXF_UL_TRANSFER_BT2020, KOVAMXF_UL_TRANSFER_NACRE_V3},
       KOVAMXF_UL_TRANSFER_BT709, "%s: invalid transfer characteristics label descriptor tag",
       "%s: unknown transfer characteristics label key"},
      {KOVAMXF_UL_CODING_EQUATIONS, &file->equations_label,
       {KOVAMXF_UL_EQUATIONS_601, KOVAMXF_UL_EQUATIONS_709, KOVAMXF_UL_EQUATIONS_2020_NCL},
       KOVAMXF_UL_EQUATIONS_709, "%s: invalid essence coding equations label descriptor tag",
       "%s: unknown essence coding equations label key"},
      {KOVAMXF_UL_COLOR_PRIMARIES, &file->primaries_label,
       {KOVAMXF_UL_PRIMARIES_170M, KOVAMXF_UL_PRIMARIES_470, KOVAMXF_UL_PRIMARIES_BT709, KOVAMXF_UL_PRIMARIES_BT2020,
        KOVAMXF_UL_PRIMARIES_KWG3},
       KOVAMXF_UL_PRIMARIES_BT709, "%s: invalid color primaries descriptor tag", "%s: unknown color primaries key"},
  };
  for (const Label& label : labels) {
    const uint8_t* value = nullptr;
    result = fixed_item(file, set, label.item, &value, label.length_message, __func__);
    // The default applies to a missing item alone. An item of the wrong length, or a missing
    // coding label, falls through to the return below.
    if (result == KOVAMXF_ERR_NO_MATCH && label.absent != KOVAMXF_UL_COUNT) {
      kovamxf_log(4, "%s: no %s, taken as %s", __func__, kovamxf_ul(label.item)->name, kovamxf_ul(label.absent)->name);
      *label.target = kovamxf_ul(label.absent);
      continue;
    }
    if (result) return result;
    *label.target = match_label(value, label.known);
    // A label that is present but not in the list is an error and is not replaced by the default.
    // The target is null by then.
    if (!*label.target) {
      kovamxf_log(0, label.unknown_message, __func__);
      kovamxf_dump_hex(value, 16);
      return KOVAMXF_ERR_INVALID;
    }
  }
  return 0;
}

// The descriptor is the first AES3 one in the header, and its rate and sample size are taken for
// the whole clip; further sound descriptors are not compared with it.
int32_t kovamxf_parse_sound_essence_descriptor(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  kovamxf_region_t set{};
  int32_t result = first_set(file, KOVAMXF_UL_AES3_DESCRIPTOR, &set);
  if (result) {
    kovamxf_log(0, "%s: no sound essence descriptor found", __func__);
    return result;
  }
  const uint8_t* value = nullptr;
  result = fixed_item(file, set, KOVAMXF_UL_SAMPLE_RATE, &value, "%s: invalid sound essence sample rate tag", __func__);
  // Whatever went wrong, a missing item included, the caller gets KOVAMXF_ERR_INVALID.
  if (result) return result == KOVAMXF_ERR_INVALID ? result : KOVAMXF_ERR_INVALID;
  file->audio_rate[0] = be32(value);
  file->audio_rate[1] = be32(value + 4);
  result = fixed_item(file, set, KOVAMXF_UL_QUANTIZATION_BITS, &value,
                      "%s: invalid sound essence quantization bits tag", __func__);
  if (result) return result == KOVAMXF_ERR_INVALID ? result : KOVAMXF_ERR_INVALID;
  file->bits_per_sample = be32(value);
  // Set last, so it is raised only after both items have been read;
  // kovamxf_get_number_of_audio_channels tests it.
  file->sound_descriptor_present = 1;
  return 0;
}

// The primer pack comes first because the local tags in the sets are resolved through it. The
// picture descriptor follows the package tree, and the sound descriptor is parsed only if
// sound_descriptor is set.
int32_t kovamxf_parse_header(kovamxf_file_t* file) {
  if (!file) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_writer(file, __func__)) return r;
  int32_t result = kovamxf_find_primer_pack(file);
  if (!result) result = kovamxf_parse_preface(file, nullptr);
  if (!result) result = kovamxf_init_cp(file);
  if (result) return result;
  result = kovamxf_parse_picture_essence_descriptor(file);
  if (result) {
    kovamxf_log(0, "%s: parsing picture essence descriptor failed (%ld)", __func__, long(result));
    return result;
  }
  if (file->sound_descriptor) {
    result = kovamxf_parse_sound_essence_descriptor(file);
    if (result < 0) {
      kovamxf_log(0, "%s: parsing sound essence descriptor failed (%ld)", __func__, long(result));
      return result;
    }
  }
  return 0;
}

// Records where the value of one item lies, so that it can be fetched later without searching the
// set again. base is the position that belongs to set.data.
int32_t kovamxf_read_md_section(kovamxf_file_t* file, kovamxf_region_t set, uint32_t kind, uint32_t index,
                                const kovamxf_ul_entry_t* entry, uint64_t base) {
  if (!file || !entry || !set.data) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (kind > 1 || index >= KOVAMXF_MD_SLOTS) return KOVAMXF_ERR_RANGE;
  kovamxf_region_t value{};
  uint8_t width = 2;
  int32_t result = kovamxf_find_local_tag_via_key(file, &value, set, entry, &width, 1);
  if (result) return result;
  // With base 1000 and a value that begins 24 bytes into the set, the stored position is 1024.
  uint64_t position = base + uint64_t(value.data - set.data);
  // Slots hold 32-bit numbers, so a larger length or position is refused instead of being cut off.
  if (position > UINT32_MAX || value.length > UINT32_MAX) return KOVAMXF_ERR_INVALID;
  file->md_slots[kind][index] = {uint32_t(value.length), uint32_t(position)};
  kovamxf_log(4, "%s: %" PRIu64 "@%" PRIu64 " %s", __func__, value.length, position, entry->name);
  return 0;
}

int32_t kovamxf_get_essence_types(kovamxf_file_t* file, int32_t* video, int32_t* audio) {
  if (missing(__func__, {file, video, audio})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *video = file->video_type;
  *audio = file->audio_type;
  return 0;
}

int32_t kovamxf_get_framerate(kovamxf_file_t* file, uint32_t* edit_rate, uint32_t* frame_layout, uint32_t* drop_frame) {
  if (missing(__func__, {file, edit_rate, frame_layout, drop_frame})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  edit_rate[0] = file->edit_rate[0];
  edit_rate[1] = file->edit_rate[1];
  *frame_layout = file->frame_layout;
  *drop_frame = file->drop_frame;
  return 0;
}

namespace {

int32_t pair_getter(kovamxf_file_t* file, uint32_t* a, uint32_t* b, uint32_t va, uint32_t vb, const char* function) {
  if (missing(function, {file, a, b})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, function)) return r;
  *a = va;
  *b = vb;
  return 0;
}

}  // namespace

int32_t kovamxf_get_video_container_res(kovamxf_file_t* file, uint32_t* width, uint32_t* height) {
  // The fields cannot be read through a null file, so zeros are passed, and pair_getter logs and
  // returns the parameter error. The next three getters do the same.
  if (!file) return pair_getter(file, width, height, 0, 0, __func__);
  return pair_getter(file, width, height, file->stored_width, file->stored_height, __func__);
}

int32_t kovamxf_get_video_sensor_res(kovamxf_file_t* file, uint32_t* width, uint32_t* height) {
  if (!file) return pair_getter(file, width, height, 0, 0, __func__);
  return pair_getter(file, width, height, file->sampled_width, file->sampled_height, __func__);
}

int32_t kovamxf_get_video_display_res(kovamxf_file_t* file, uint32_t* width, uint32_t* height) {
  if (!file) return pair_getter(file, width, height, 0, 0, __func__);
  return pair_getter(file, width, height, file->display_width, file->display_height, __func__);
}

int32_t kovamxf_get_video_display_offset(kovamxf_file_t* file, uint32_t* x, uint32_t* y) {
  if (!file) return pair_getter(file, x, y, 0, 0, __func__);
  return pair_getter(file, x, y, file->display_x, file->display_y, __func__);
}

int32_t kovamxf_get_video_aspect_ratio(kovamxf_file_t* file, uint32_t* ratio) {
  // ratio must have room for two words. The check has to come before the call, which reads
  // file->aspect_ratio; besides, ratio + 1 made from a null pointer would no longer be seen as
  // null.
  if (missing(__func__, {file, ratio})) return KOVAMXF_ERR_PARAM;
  return pair_getter(file, ratio, ratio + 1, file->aspect_ratio[0], file->aspect_ratio[1], __func__);
}

int32_t kovamxf_get_video_bit_depth(kovamxf_file_t* file, uint32_t* depth) {
  if (missing(__func__, {file, depth})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *depth = file->component_depth;
  return 0;
}

int32_t kovamxf_get_video_bayer_pattern(kovamxf_file_t* file, uint32_t* pattern) {
  if (missing(__func__, {file, pattern})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  if (file->video_type != KOVAMXF_VIDEO_KOVARAW) return KOVAMXF_ERR_NOT_AVAILABLE;
  *pattern = file->bayer_pattern;
  return 0;
}

int32_t kovamxf_get_video_scanning_direction(kovamxf_file_t* file, uint32_t* direction) {
  if (missing(__func__, {file, direction})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *direction = file->scanning_direction;
  return 0;
}

int32_t kovamxf_get_start_timecode(kovamxf_file_t* file, uint64_t* timecode) {
  if (missing(__func__, {file, timecode})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *timecode = file->start_timecode;
  return 0;
}

// A base of 0 tells the caller that the clip had no usable rounded timecode base; counting then
// follows the edit rate.
int32_t kovamxf_get_timecode_counting(kovamxf_file_t* file, uint32_t* base, uint32_t* drop_frame) {
  if (missing(__func__, {file, base, drop_frame})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *base = file->timecode_base;
  *drop_frame = file->timecode_drop_frame;
  return 0;
}

int32_t kovamxf_get_clip_umid(kovamxf_file_t* file, uint8_t* umid) {
  if (missing(__func__, {file, umid})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  std::memcpy(umid, file->umid, 32);
  return 0;
}

int32_t kovamxf_get_last_modified_time(kovamxf_file_t* file, uint8_t* timestamp) {
  if (missing(__func__, {file, timestamp})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  std::memcpy(timestamp, file->modified_date, 8);
  return 0;
}

int32_t kovamxf_get_creation_date(kovamxf_file_t* file, uint8_t* timestamp) {
  if (missing(__func__, {file, timestamp})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  std::memcpy(timestamp, file->creation_date, 8);
  return 0;
}

// coding is required, the other three outputs may be null. The entries belong to the dictionary
// and must not be freed. The picture descriptor parser sets them for ProRes, so for other video
// types a label may be null.
int32_t kovamxf_get_clip_picture_coding_labels(kovamxf_file_t* file, const kovamxf_ul_entry_t** coding,
                                               const kovamxf_ul_entry_t** transfer,
                                               const kovamxf_ul_entry_t** primaries,
                                               const kovamxf_ul_entry_t** equations) {
  if (missing(__func__, {file, coding})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *coding = file->coding_label;
  if (transfer) *transfer = file->transfer_label;
  if (primaries) *primaries = file->primaries_label;
  if (equations) *equations = file->equations_label;
  return 0;
}

int32_t kovamxf_get_video_matrix_coefficients(kovamxf_file_t* file, int32_t* code) {
  if (missing(__func__, {file, code})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  if (file->video_type != KOVAMXF_VIDEO_PRORES || !file->equations_label) return KOVAMXF_ERR_NOT_AVAILABLE;
  // These are the three labels the parser accepts for the coding equations; one added there needs
  // a row here, or this getter ends in KOVAMXF_ERR_NOT_AVAILABLE.
  const std::pair<kovamxf_ul_id, int32_t> codes[] = {
      {KOVAMXF_UL_EQUATIONS_709, 1}, {KOVAMXF_UL_EQUATIONS_601, 6}, {KOVAMXF_UL_EQUATIONS_2020_NCL, 9}};
  for (const auto& [label, value] : codes) {
    // Comparing addresses is enough, since the parser stores dictionary entries. A ProRes clip
    // without the item was given the 709 entry and so yields 1.
    if (file->equations_label != kovamxf_ul(label)) continue;
    *code = value;
    return 0;
  }
  return KOVAMXF_ERR_NOT_AVAILABLE;
}

int32_t kovamxf_edit_unit_size(kovamxf_file_t* file, uint64_t* size) {
  if (missing(__func__, {file, size})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *size = file->edit_unit_byte_count;
  return 0;
}

int32_t kovamxf_cp_sizes(kovamxf_file_t* file, kovamxf_cp_sizes_t* sizes) {
  if (missing(__func__, {file, sizes})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = getter_setup(file, __func__)) return r;
  *sizes = kovamxf_cp_sizes_t{};
  sizes->edit_unit_byte_count = file->edit_unit_byte_count;
  sizes->picture_delta = file->picture_delta;
  sizes->picture_ber_size = file->picture_ber_size;
  sizes->picture_kl_size = file->picture_kl_size;
  sizes->first_sound_delta = file->first_sound_delta;
  sizes->sound_kl_size = file->sound_kl_size;
  sizes->sound_channel_stride = file->sound_stride;
  sizes->data_item_size = file->data_item_size;
  return 0;
}

int32_t kovamxf_get_duration(kovamxf_file_t* file, uint64_t* duration) {
  if (missing(__func__, {file, duration})) return KOVAMXF_ERR_PARAM;
  // Unlike the getters above, this one does not call getter_setup, so it neither checks the mode
  // nor starts the set-up. In recovery state the output is set to 0 together with the error.
  if (file->state & KOVAMXF_STATE_RECOVERY) {
    *duration = 0;
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  *duration = file->duration;
  return 0;
}

int32_t kovamxf_get_number_of_audio_channels(kovamxf_file_t* file, uint32_t* channels) {
  if (missing(__func__, {file, channels})) return KOVAMXF_ERR_PARAM;
  // A clip without a parsed sound descriptor gives KOVAMXF_ERR_NOT_AVAILABLE, not a count of 0.
  if (!file->sound_descriptor_present) return KOVAMXF_ERR_NOT_AVAILABLE;
  *channels = file->channels;
  return 0;
}
