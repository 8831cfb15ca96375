// The life of a write handle: created from a builder, started, fed one
// content package per frame, written out through the client's callbacks.
#include <cinttypes>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "base/ByteOrder.h"
#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

bool null_args(const char* function, std::initializer_list<const void*> pointers) {
  for (const void* p : pointers)
    if (!p) {
      kovamxf_log(0, "%s: called with 0 pointer", function);
      return true;
    }
  return false;
}

void now(uint8_t* stamp) { kovamxf_unixtime_to_timestamp(stamp, int64_t(std::time(nullptr))); }

// Returns a negative code on failure and otherwise a byte count, so callers test r < 0 and not r
// != 0. With a client callback the destination is handed on unchecked, since its memory may not be
// directly addressable; the plain memcpy path needs a data pointer.
int32_t copy_out(const kovamxf_callbacks_t& callbacks, kovamxf_media_buffer_t* destination, uint64_t offset,
                 const void* source, uint64_t count, const char* function) {
  if (count == 0) return 0;
  if (callbacks.copy_out) {
    int64_t r = callbacks.copy_out(destination, offset, source, count, callbacks.user);
    return r < 0 ? int32_t(r) : int32_t(count);
  }
  if (!destination || !destination->data) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return KOVAMXF_ERR_PARAM;
  }
  std::memcpy(destination->data + offset, source, count);
  return int32_t(count > INT32_MAX ? INT32_MAX : count);
}

// Fills a gap with a filler packet, of which only the header is written: 16 bytes of key and 4 of
// length. A gap of 512 gives a filler length of 492, and the bytes behind the header stay as they
// are. Gaps of 1 to 19 cannot hold the header and are an internal error. Success is 0, unlike
// copy_out.
int32_t fill_out(const kovamxf_callbacks_t& callbacks, kovamxf_media_buffer_t* destination, uint64_t offset,
                 uint64_t gap) {
  if (gap == 0) return 0;
  if (gap < 20) return KOVAMXF_ERR_INTERNAL;
  uint8_t header[20];
  uint8_t field = 4;
  kovamxf_write_filler_header(header, gap - 20, &field);
  int32_t r = copy_out(callbacks, destination, offset, header, 20, "kovamxf_add_cp_structures_data");
  return r < 0 ? r : 0;
}

// Everything of a content package but the essence, from the template.
int32_t add_cp_structures_data(const kovamxf_cp_config_t& c, const kovamxf_cp_template_t* t,
                               const kovamxf_callbacks_t& callbacks, kovamxf_cp_descriptor_t* frame,
                               uint32_t samples, const void* slot_b, const void* slot_c, const void* slot_a) {
  // The picture and sound bytes are left to the client. This function writes the headers, fillers
  // and metadata around them and stores the resulting offsets in frame. picture_length must be set
  // before the call, as the positions behind the picture follow from it.
  const kovamxf_cp_layout_t& s = c.sizes;
  kovamxf_media_buffer_t* out = &frame->cp;
  const char* name = "kovamxf_add_cp_structures_data";
  if (!t || !t->header) {
    kovamxf_log(0, "%s: no content package template", name);
    return KOVAMXF_ERR_NOT_INIT;
  }
  int32_t r = copy_out(callbacks, out, 0, t->header, t->header_length, name);
  if (r < 0) return r;
  if (c.metadata_mode == 0) {
    // The array order differs from the parameter order: slot_a belongs to position 0. A null slot
    // or a zero position leaves what the template put there.
    const void* slots[3] = {slot_a, slot_b, slot_c};
    for (int i = 0; i < 3; ++i)
      if (slots[i] && c.frame_metadata_positions[i])
        if ((r = copy_out(callbacks, out, c.frame_metadata_positions[i], slots[i], c.metadata_reserves[17 + i], name)) < 0)
          return r;
  }
  // h is where the picture element starts. The element's length covers the lead, the picture and
  // the tail, but not its own key and length field.
  uint64_t h = s.cp_hdr, p = frame->picture_length;
  uint64_t value = c.picture_lead + p + c.picture_tail;
  uint8_t head[16 + 9] = {};
  std::memcpy(head, c.video_wrapping_key->key, 16);
  // The length field takes video_ber bytes whatever the picture size, so the picture always starts
  // at the same offset in the package.
  uint8_t field = uint8_t(s.video_ber);
  if ((r = kovamxf_write_ber_length(head + 16, value, &field))) return r;
  if ((r = copy_out(callbacks, out, h, head, 16 + s.video_ber, name)) < 0) return r;
  if (c.picture_lead) {
    uint8_t zeros[256] = {};
    // The lead is cleared in pieces of at most 256 bytes: a lead of 600 is written as 256, 256 and
    // 88.
    for (uint64_t at = 0; at < c.picture_lead; at += sizeof zeros)
      if ((r = copy_out(callbacks, out, h + 16 + s.video_ber + at, zeros,
                        std::min<uint64_t>(sizeof zeros, c.picture_lead - at), name)) < 0)
        return r;
  }
  // This equals the end of the element's value only if video_hdr counts the key, the length field
  // and the lead together.
  uint64_t e = h + s.video_hdr + p + c.picture_tail;
  if (c.audio_channels == 0 || c.sound_container != KOVAMXF_AUDIO_AES3) {
    uint64_t end = rounded64(e, c.frame_alignment, 20);
    if ((r = fill_out(callbacks, out, e, end - e))) return r;
    frame->after_picture = uint32_t(end);
    frame->sound_offset = uint32_t(end);
    frame->total_length = end;
  } else {
    // Cannot fail here, as both arguments are non-null. It must run before sound_offset is read.
    kovamxf_frame_audio_offset_from_cpd(&c, frame);
    uint64_t sound = frame->sound_offset;
    if ((r = fill_out(callbacks, out, e, sound - e))) return r;
    frame->after_picture = uint32_t(sound);
    // The payload of one channel: 1920 samples of 24 bits are 5760 bytes.
    uint64_t bytes = uint64_t(samples) * c.audio_bits / 8;
    for (uint32_t i = 0; i < c.audio_channels; ++i) {
      // Channels sit at a fixed stride, so a frame with fewer samples does not move the channels
      // after it; the filler below takes up the difference.
      uint64_t o = sound + uint64_t(i) * s.audio_channel;
      if (!(c.encoder_capabilities & 0x08)) {
        uint8_t key[20];
        std::memcpy(key, kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT)->key, 16);
        // Byte 13 carries the number of channel elements and byte 15 the index of this one, so
        // four channels get 4 in the first and 0 to 3 in the second.
        key[13] = uint8_t(c.audio_channels);
        key[15] = uint8_t(i);
        uint8_t length_field = 4;
        kovamxf_write_ber_length(key + 16, bytes, &length_field);
        if ((r = copy_out(callbacks, out, o, key, 20, name)) < 0) return r;
      }
      if (!(c.encoder_capabilities & 0x10) && s.audio_channel > bytes + 20) {
        // With a stride of 6144 and 5760 bytes of sound the gap is 6144 - 5760 - 20 = 364. The
        // last channel's filler also covers what audio_data holds beyond the strides, so no hole
        // is left before the next element.
        uint64_t gap = s.audio_channel - bytes - 20;
        if (i + 1 == c.audio_channels) gap += s.audio_data - uint64_t(c.audio_channels) * s.audio_channel;
        if ((r = fill_out(callbacks, out, o + 20 + bytes, gap))) return r;
      }
    }
    frame->total_length = sound + s.audio_data;
  }
  frame->data_size = s.cp_data;
  if (c.metadata_mode == 1 && s.cp_data) {
    if (t->data_length != s.cp_data)
      kovamxf_log(0, "%s: buffer size mismatch, %lu != %lu", name, static_cast<unsigned long>(t->data_length),
                  static_cast<unsigned long>(s.cp_data));
    // Without a buffer of its own the data element closes the package.
    kovamxf_media_buffer_t* data = &frame->data;
    // total_length does not include the data element yet, so it is the offset where that element
    // begins. Adding cp_data earlier would place it too far back.
    if (!data->data && !data->valid) kovamxf_media_buffer_offset(data, out, frame->total_length);
    // Copies the smaller of the two sizes, so a mismatch is logged but reads nothing past the
    // template and writes nothing past the reserve.
    if ((r = copy_out(callbacks, data, 0, t->data, std::min<uint64_t>(t->data_length, s.cp_data), name)) < 0)
      return r;
  }
  frame->total_length += s.cp_data;
  frame->samples_per_channel = samples;
  frame->channel_stride = s.audio_channel;
  return 0;
}

// Null and reader handles are both refused with a non-zero code, so callers return whatever is not
// 0.
int32_t writer_only(kovamxf_file_t* file, const char* function) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return KOVAMXF_ERR_PARAM;
  }
  return refuse_reader(file, function);
}

// Picture container, descriptor, labels and index mode by video container.
int32_t choose_picture(kovamxf_file_t* file, const kovamxf_builder_t* b) {
  const kovamxf_cp_config_t& c = b->config;
  switch (c.video_container) {
    case KOVAMXF_VIDEO_KOVARAW:
      file->index_mode = (b->user_flags & KOVAMXFB_INDEX_IN_HEADER) ? kovamxf_write_index_mode::raw_in_header
                                                                      : kovamxf_write_index_mode::raw_constant;
      if (b->user_flags & KOVAMXFB_RAW_MAPPING) {
        file->picture_container = kovamxf_ul(KOVAMXF_UL_KOVARAW_MAPPED_CONTAINER);
        file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_CDCI_DESCRIPTOR);
        file->write_coding_label = kovamxf_ul(KOVAMXF_UL_KOVARAW_MAPPED_CODING)->key;
      } else {
        file->picture_container = kovamxf_ul(KOVAMXF_UL_KOVARAW_CONTAINER);
        file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_KOVARAW_DESCRIPTOR);
        file->write_coding_label = kovamxf_ul(KOVAMXF_UL_KOVARAW_CODING)->key;
      }
      return 0;
    case KOVAMXF_VIDEO_PRORES: {
      // These flags must be set before set_up tests them to allocate the index entries.
      file->write_state |= KOVAMXF_WRITE_FOOTER_INDEX | KOVAMXF_WRITE_INDEX_KEPT;
      file->index_mode = kovamxf_write_index_mode::prores;
      file->picture_container = kovamxf_ul(KOVAMXF_UL_PRORES_CONTAINER);
      file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_CDCI_DESCRIPTOR);
      // The handle keeps the addresses of the labels and not copies, so the bytes must stay
      // readable as long as the handle uses them.
      file->write_coding_label = b->coding_label;
      file->write_transfer_label = b->transfer_label;
      file->write_primaries_label = b->primaries_label;
      file->write_equations_label = b->equations_label;
      bool full = kovamxf_check_key(b->coding_label, kovamxf_ul(KOVAMXF_UL_PRORES_4444)) == 0 ||
                  kovamxf_check_key(b->coding_label, kovamxf_ul(KOVAMXF_UL_PRORES_4444_XQ)) == 0;
      // The two 4444 labels mean chroma at full horizontal resolution, hence 1; other labels get
      // 2.
      file->horizontal_subsampling = full ? 1 : 2;
      return 0;
    }
    case KOVAMXF_VIDEO_MPEG:
      file->write_state |= KOVAMXF_WRITE_FOOTER_INDEX | KOVAMXF_WRITE_INDEX_KEPT;
      file->index_mode = kovamxf_write_index_mode::mpeg;
      file->picture_container = kovamxf_ul(KOVAMXF_UL_MPEG_CONTAINER);
      file->picture_descriptor = kovamxf_ul(KOVAMXF_UL_MPEG_DESCRIPTOR);
      file->write_coding_label = kovamxf_ul(KOVAMXF_UL_MPEG_CODING)->key;
      file->horizontal_subsampling = 2;
      // Half a second of frames at the nominal rate. 30000/1001 gives 29970, then 29971 * 1001 /
      // 1000000 = 30 and a GOP of 15; 25/1 gives 25 and then 12. Adding 1 makes up for the first
      // division rounding down. edit_rate[1] must not be 0.
      file->gop_size = uint32_t((uint64_t(c.edit_rate[0]) * 1000 / c.edit_rate[1] + 1) * 1001 / 1000000 / 2);
      return 0;
    default: kovamxf_log(0, "%s: invalid video container type", "kovamxf_file_create"); return KOVAMXF_ERR_INVALID;
  }
}

// Takes over what the handle needs of the builder; a negative code on failure.
int32_t set_up(kovamxf_file_t* file, kovamxf_builder_t* b, const uint8_t* umid) {
  const char* name = "kovamxf_file_create";
  file->state |= KOVAMXF_STATE_WRITER;
  file->write_state = KOVAMXF_WRITE_FILE | ((b->user_flags & KOVAMXFB_LINEAR_WRITE) ? KOVAMXF_WRITE_LINEAR : 0) |
                      ((b->user_flags & KOVAMXFB_RAW_MAPPING) ? KOVAMXF_WRITE_RAW_MAPPING : 0);
  file->average_rate = b->average_rate;
  file->metadata_scheme = b->metadata_scheme;
  file->frame_limit = b->frame_limit;
  file->partition_duration = b->partition_duration;
  file->history = b->history;
  file->history_generations = b->history_generations;
  file->history_primer_size = b->history_primer_size;
  uint64_t header_size = kovamxfb_header_buffer_size(b);
  // The allocator returns the number of bytes obtained, so a smaller buffer counts as failure just
  // like a negative code.
  if (kovamxf_media_alloc(file, &file->header_buffer, header_size) < int64_t(header_size)) {
    kovamxf_log(0, "%s: header buffer alloc failed (needed %lu bytes)", name, static_cast<unsigned long>(header_size));
    return KOVAMXF_ERR_ALLOC;
  }
  std::memset(file->header_buffer.data, 0, header_size);
  file->header = {file->header_buffer.data, header_size};
  const kovamxf_cp_config_t& c = b->config;
  // Sound needs both the AES3 container and at least one channel; the labels, sizes and sample
  // sequence below follow this one decision.
  bool sound = c.sound_container == KOVAMXF_AUDIO_AES3 && c.audio_channels;
  file->kag = c.alignment_size;
  // Sound and a data element each add 16 bytes here, as each adds a 16-byte label to
  // container_labels further down. With both, 140 becomes 172 before rounding.
  file->footer_reserve = rounded32(140 + (sound ? 16 : 0) + (c.data_element ? 16 : 0), file->kag, 20);
  // Sizes not given explicitly fall back to the stored size. They are written into the builder,
  // but its config bits stay clear, so the next file created takes them from the stored size
  // again.
  if (!(b->config_bits & KOVAMXFB_SENSOR_RES)) b->sampled_width = b->stored_width, b->sampled_height = b->stored_height;
  if (!(b->config_bits & KOVAMXFB_DISPLAY_RES)) b->display_width = b->stored_width, b->display_height = b->stored_height;
  file->stored_width = b->stored_width;
  file->stored_height = b->stored_height;
  file->sampled_width = b->sampled_width;
  file->sampled_height = b->sampled_height;
  file->sampled_x = b->sampled_x;
  file->sampled_y = b->sampled_y;
  file->display_width = b->display_width;
  file->display_height = b->display_height;
  file->display_x = b->display_x;
  file->display_y = b->display_y;
  file->aspect_ratio[0] = b->aspect_ratio[0];
  file->aspect_ratio[1] = b->aspect_ratio[1];
  file->drop_frame = b->drop_frame;
  // Checked because the value is passed on as an enum of four, 0 to 3.
  if (b->bayer_pattern > 3) {
    kovamxf_log(0, "%s: invalid bayer pattern enum %u", name, b->bayer_pattern);
    return KOVAMXF_ERR_INVALID;
  }
  file->bayer_pattern = b->bayer_pattern;
  file->component_depth = b->bit_depth;
  file->frame_layout = b->frame_layout;
  file->scanning_direction = b->scanning_direction;
  std::memcpy(file->umid, umid, 32);
  file->company = b->company;
  file->product = b->product;
  file->version = b->version;
  std::memcpy(file->product_uid, b->product_uid, 16);
  std::memcpy(file->product_version, b->product_version, 8);
  // c refers to the builder's own config, so the reads of it from here on include whatever this
  // call changes. The frame size estimate follows the layout for the same reason.
  if (int32_t r = kovamxfb_cp_data_calculate(b)) {
    kovamxf_log(0, "%s: unable to set up content package", name);
    return r;
  }
  file->frame_size_estimate = kovamxfb_estimate_frame_size(b);
  file->edit_rate[0] = c.edit_rate[0];
  file->edit_rate[1] = c.edit_rate[1];
  file->channels = sound ? c.audio_channels : 0;
  file->picture_elements = 1;
  file->data_elements = c.data_element;
  file->container_labels[0] = kovamxf_ul(KOVAMXF_UL_MULTIPLE_MAPPINGS);
  // Has to come before the next line, which needs the picture container, and before the index
  // allocation, which needs the write flags.
  if (int32_t r = choose_picture(file, b)) return r;
  file->container_labels[1] = file->picture_container;
  file->container_label_count = 2;
  if (sound) {
    file->sound_container = kovamxf_ul(KOVAMXF_UL_AES3_CONTAINER);
    file->sound_key = kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT);
    file->sound_descriptor = kovamxf_ul(KOVAMXF_UL_AES3_DESCRIPTOR);
    // Labels are appended in the order picture, sound, data behind the multiple-mappings label,
    // which makes four at most.
    file->container_labels[file->container_label_count++] = file->sound_container;
    file->audio_rate[0] = b->audio_rate;
    file->audio_rate[1] = 1;
    file->bits_per_sample = b->audio_bits;
    // The sequence is derived from both rates, so audio_rate and edit_rate must be filled in
    // first.
    if (int32_t r = kovamxf_setup_audio_sample_sequence(&file->audio_sequence, file->audio_rate, file->edit_rate)) {
      kovamxf_log(0, "%s: unable to set up audio sample sequence", name);
      return r;
    }
  }
  if (c.data_element) {
    file->container_labels[file->container_label_count++] = kovamxf_ul(KOVAMXF_UL_AUX_DATA_CONTAINER);
    file->data_key = kovamxf_ul(KOVAMXF_UL_AUX_DATA_ELEMENT);
  }
  file->picture_key = c.video_wrapping_key;
  file->body_pack_size = kovamxf_body_partition_pack_size(file->kag, sound, c.data_element);
  uint64_t duration = writer_index_duration(file);
  // The partitions the frame limit can need, plus 3 spare: a limit of 1000 frames with 250 per
  // partition gives 4 + 3 = 7. The duration must not be 0.
  file->partition_capacity = uint32_t(std::min<uint64_t>(file->frame_limit / duration + 3, UINT32_MAX));
  if (file->write_state & KOVAMXF_WRITE_INDEX_KEPT) {
    // Room for one partition's worth of entries at 15 bytes each, so 250 frames take 3750 bytes.
    // Allocation failure is turned into a code because this interface reports errors by value.
    file->entry_capacity = uint32_t(duration);
    try {
      file->entries.assign(size_t(duration) * 15, 0);
    } catch (const std::bad_alloc&) {
      return KOVAMXF_ERR_ALLOC;
    }
  }
  // A setter changed since the template was built: files already created
  // keep the old one, this file and the builder get a new one.
  if ((b->config_bits & KOVAMXFB_TEMPLATE) && std::memcmp(&b->config, &b->template_config, sizeof b->config) != 0) {
    kovamxf_shared_buffer_release(b->cp_template);
    // Clearing the pointer makes kovamxfb_create_cp_template allocate a fresh buffer. If it kept
    // the old one it would overwrite the template that earlier files still use.
    b->cp_template = nullptr;
    b->config_bits &= ~KOVAMXFB_TEMPLATE;
  }
  if (!(b->config_bits & KOVAMXFB_TEMPLATE)) {
    if (int32_t r = kovamxfb_create_cp_template(b)) {
      kovamxf_log(0, "%s: error creating content package template", name);
      return r;
    }
  }
  // The config is copied but the template is shared, so the count goes up by one for this handle.
  // Doing it after the last step that can fail means a failed set_up never holds a reference.
  file->cp_config = b->config;
  file->cp_template = b->cp_template;
  ++file->cp_template->references;
  return 0;
}

}  // namespace

// Computes the layout first if that has not been done, then fills the existing buffer or a new
// one. The config is saved beside it so that set_up can tell later whether a setter has made the
// template stale. On failure the template bit is not set, and the next call builds it again.
int32_t kovamxfb_create_cp_template(kovamxf_builder_t* builder) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!(builder->config_bits & KOVAMXFB_LAYOUT))
    if (int32_t r = kovamxfb_cp_data_calculate(builder)) return r;
  if (!builder->cp_template) {
    builder->cp_template = kovamxf_shared_buffer_new();
    if (!builder->cp_template) return KOVAMXF_ERR_ALLOC;
  }
  if (int32_t r = kovamxf_create_cp_template(&builder->config, builder->cp_template)) return r;
  builder->template_config = builder->config;
  builder->config_bits |= KOVAMXFB_TEMPLATE;
  return 0;
}

// Supplies the 16 bytes a UMID must begin with; kovamxf_file_create refuses one that starts
// otherwise. The remaining 16 bytes are the caller's to fill.
int32_t kovamxf_get_umid_header(uint8_t* destination) {
  if (!destination) return KOVAMXF_ERR_PARAM;
  std::memcpy(destination, kovamxf_ul(KOVAMXF_UL_UMID_HEADER)->key, 16);
  return 0;
}

// Returns a handle that still has to be started with kovamxf_start_clip, or null with the reason
// in status. The UMID must be 32 bytes long, although only its first 16 are compared here.
kovamxf_file_t* kovamxf_file_create(kovamxf_builder_t* builder, const uint8_t* umid, int32_t* status) {
  if (!builder || !umid || !status) {
    kovamxf_log(0, "%s: called with (void*) 0 pointer", __func__);
    if (status) *status = KOVAMXF_ERR_PARAM;
    return nullptr;
  }
  uint32_t video = builder->config.video_container;
  if (kovamxfb_check_prerequisites(builder) || !(builder->config_bits & KOVAMXFB_CALLBACKS) ||
      (video != KOVAMXF_VIDEO_KOVARAW && video != KOVAMXF_VIDEO_MPEG && video != KOVAMXF_VIDEO_PRORES)) {
    kovamxf_log(0, "%s: prerequisites missing, could not create file", __func__);
    *status = KOVAMXF_ERR_NOT_INIT;
    return nullptr;
  }
  if (std::memcmp(umid, kovamxf_ul(KOVAMXF_UL_UMID_HEADER)->key, 16) != 0) {
    kovamxf_log(0, "%s: UMID must start with SMPTE header!", __func__);
    *status = KOVAMXF_ERR_INVALID;
    return nullptr;
  }
  kovamxf_file_t* file = kovamxf_file_alloc();
  if (!file) {
    kovamxf_log(0, "%s: could not allocate kovamxf_file_t object", __func__);
    *status = KOVAMXF_ERR_ALLOC;
    return nullptr;
  }
  // The callbacks go in before initialisation and before set_up, which allocates the header buffer
  // through the handle.
  file->callbacks = builder->callbacks;
  if (file->callbacks.min_io == 0) file->callbacks.min_io = 1;
  if (int32_t r = kovamxf_file_init(file, 0, builder->callbacks.media_alloc)) {
    kovamxf_log(0, "%s: could not initialize kovamxf_file_t object", __func__);
    // A handle whose initialisation failed is just freed; once initialised, as below, it goes
    // through kovamxf_file_cleanup.
    kovamxf_file_free(file);
    *status = r;
    return nullptr;
  }
  if (int32_t r = set_up(file, builder, umid)) {
    kovamxf_file_cleanup(file);
    *status = r;
    return nullptr;
  }
  *status = 0;
  return file;
}

// Takes an 8-byte timestamp. It has to be called before kovamxf_start_clip, which stamps the
// current time unless this flag is set and then writes the header.
int32_t kovamxf_creation_time(kovamxf_file_t* file, const uint8_t* timestamp) {
  if (null_args(__func__, {file, timestamp})) return KOVAMXF_ERR_PARAM;
  std::memcpy(file->creation_date, timestamp, 8);
  file->write_state |= KOVAMXF_WRITE_CREATED_GIVEN;
  return 0;
}

int32_t kovamxf_modification_time(kovamxf_file_t* file, const uint8_t* timestamp) {
  if (null_args(__func__, {file, timestamp})) return KOVAMXF_ERR_PARAM;
  std::memcpy(file->modified_date, timestamp, 8);
  file->write_state |= KOVAMXF_WRITE_MODIFIED_GIVEN;
  return 0;
}

// Builds the start of the file in the header buffer: header partition, first body partition pack,
// an index segment for the raw_constant mode, and filler up to the first frame. Then it reserves
// space and hands the whole to the client in one write. A clip can be started once.
int32_t kovamxf_start_clip(kovamxf_file_t* file, uint64_t start_timecode) {
  if (int32_t r = writer_only(file, __func__)) return r;
  if (file->write_state & KOVAMXF_WRITE_STARTED) {
    kovamxf_log(0, "%s: clip has already been started", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  file->start_timecode = start_timecode;
  if (!(file->write_state & KOVAMXF_WRITE_CREATED_GIVEN)) now(file->creation_date);
  if (!(file->write_state & KOVAMXF_WRITE_MODIFIED_GIVEN)) now(file->modified_date);
  kovamxf_wbuffer_t cursor{file->header.data, file->header.length};
  int32_t length = kovamxf_write_header(file, &cursor, 2);
  if (length < 0) return length;
  file->header_partition_length = uint64_t(length);
  // Stays 0 in the other index modes, which then get no index segment here and a pack announcing
  // none.
  uint32_t ib = 0;
  if (file->index_mode == kovamxf_write_index_mode::raw_constant)
    ib = rounded32(kovamxf_index_segment_size(file, 0), file->cp_config.frame_alignment, 20);
  file->partitions.clear();
  file->partition_sids.clear();
  file->partition_bytes_total = 0;
  file->write_position = uint64_t(length);
  // The header has moved cursor past its own bytes, so the pack goes directly behind it. The
  // buffer begins at file offset 0, which is why position and at can advance side by side.
  kovamxf_wbuffer_t at = cursor;
  int32_t pack = kovamxf_write_partition_header(file, &at, 3, file->write_position, 0, ib);
  if (pack < 0) return pack;
  int32_t r = put_filler(&at, file->body_pack_size - uint32_t(pack), __func__);
  if (r) return r;
  uint64_t position = file->write_position + file->body_pack_size;
  if (ib) {
    // The segment itself starts on a frame alignment boundary, with filler in between.
    uint64_t aligned = rounded64(position, file->cp_config.frame_alignment, 20);
    if ((r = put_filler(&at, aligned - position, __func__))) return r;
    int32_t segment = write_index_segment(file, &at);
    if (segment < 0) return segment;
    position = aligned + uint64_t(segment);
  }
  // x is the file offset of the first frame and the number of bytes to write.
  uint64_t x = rounded64(position, file->cp_config.frame_alignment, 20);
  if ((r = put_filler(&at, x - position, __func__))) {
    kovamxf_log(0, "%s@%s:%d: length error: %" PRIu64 " > %" PRIu64, "kovamxf_shrink_wbuffer_start_int", __func__, 1,
                x - position, at.remaining);
    return KOVAMXF_ERR_NO_SPACE;
  }
  // Set before the write, so a completion the client reports while write_chunk is still running
  // clears it for good. Set afterwards, it would stay on.
  file->write_state |= KOVAMXF_WRITE_HEADER_PENDING;
  file->write_position = x;
  // Room for one partition of frames and 5 more is requested up front; 250 frames per partition
  // means 255 frames.
  uint64_t frames = writer_index_duration(file) + 5;
  uint64_t wanted = rounded64(x + frames * file->frame_size_estimate, file->cp_config.frame_alignment, 0);
  if ((r = resize_clip(file, wanted))) return r;
  // A successful resize may still have yielded less than asked for. Less than wanted is accepted,
  // but the header has to fit.
  if (uint64_t(file->allocated_size) < x) {
    kovamxf_log(0, "%s: header does not fit in file", __func__);
    return KOVAMXF_ERR_NO_SPACE;
  }
  if ((r = write_chunk(file, &file->header_buffer, 0, 0, x, &file->header_buffer))) return r;
  // Set last, so kovamxf_add_frame refuses frames unless the header was handed over.
  file->write_state |= KOVAMXF_WRITE_STARTED;
  return 0;
}

int32_t kovamxf_frame_audio_offset_from_cpd(const kovamxf_cp_config_t* config, kovamxf_cp_descriptor_t* frame) {
  if (null_args(__func__, {config, frame})) return KOVAMXF_ERR_PARAM;
  const kovamxf_cp_layout_t& s = config->sizes;
  // With a fixed package length, sound and data lie at its end: a package of 1000000 with 4096
  // bytes of data and 24576 of sound puts the sound at 971328.
  if (s.cp_len) {
    frame->sound_offset = s.cp_len - s.cp_data - s.audio_data;
    return 0;
  }
  // For variable lengths the end of the sound is aligned, not its start. With 5000 bytes before
  // it, 1000 of sound and an alignment of 512, the end moves from 6000 to 6144 and the sound
  // starts at 5144; the 144 bytes between become filler.
  uint64_t end = uint64_t(s.video_hdr) + s.cp_hdr + frame->picture_length + config->picture_tail + s.audio_data;
  frame->sound_offset = uint32_t(rounded64(end, config->frame_alignment, 20) - s.audio_data);
  return 0;
}

int32_t kovamxf_frame_audio_offset(kovamxf_file_t* file, kovamxf_cp_descriptor_t* frame) {
  if (int32_t r = writer_only(file, __func__)) return r;
  return kovamxf_frame_audio_offset_from_cpd(&file->cp_config, frame);
}

// To be called before kovamxf_add_frame for the same descriptor, since it sets total_length and
// copies the template header over the fields that kovamxf_add_frame then fills in.
int32_t kovamxf_add_cp_structures(kovamxf_file_t* file, kovamxf_cp_descriptor_t* frame, uint32_t samples,
                                  const void* slot_b, const void* slot_c, const void* slot_a) {
  if (int32_t r = writer_only(file, __func__)) return r;
  if (null_args(__func__, {frame})) return KOVAMXF_ERR_PARAM;
  return add_cp_structures_data(file->cp_config, file->cp_template, file->callbacks, frame, samples, slot_b, slot_c,
                                slot_a);
}

// Does the same without a file handle, using the builder's config and callbacks and building the
// template on first use.
int32_t kovamxfb_add_cp_structures(kovamxf_builder_t* builder, kovamxf_cp_descriptor_t* frame, uint32_t samples,
                                   const void* slot_b, const void* slot_c, const void* slot_a) {
  if (null_args(__func__, {builder, frame})) return KOVAMXF_ERR_PARAM;
  if (!(builder->config_bits & KOVAMXFB_TEMPLATE))
    if (int32_t r = kovamxfb_create_cp_template(builder)) return r;
  return add_cp_structures_data(builder->config, builder->cp_template, builder->callbacks, frame, samples, slot_b,
                                slot_c, slot_a);
}

int32_t kovamxf_cpyout(kovamxf_file_t* file, kovamxf_media_buffer_t* destination, uint64_t offset,
                       const void* source, uint64_t count) {
  if (null_args(__func__, {file, source})) return KOVAMXF_ERR_PARAM;
  return copy_out(file->callbacks, destination, offset, source, count, __func__);
}

namespace {

// Puts the values into the template header, so they reach a frame when kovamxf_add_cp_structures
// next copies that header. They stay there until overwritten.
int32_t set_checksums(kovamxf_file_t* file, uint32_t first_slot, const uint32_t* values, uint32_t count,
                      const char* function) {
  if (!(file->cp_config.encoder_capabilities & 0x20)) {
    kovamxf_log(0, "%s: not configured for picture CRC", function);
    return KOVAMXF_ERR_INVALID;
  }
  // In this mode the values are accepted and dropped; the call still succeeds.
  if (file->cp_config.metadata_mode == 1) return 0;
  uint8_t* slots = file->cp_template->header + file->cp_config.checksum_offset;
  // Slots are 4 bytes, the picture in slot 0 and the channels from slot 1 on, so the third channel
  // goes to checksum_offset + 12.
  for (uint32_t i = 0; i < count; ++i) put_be(slots + 4 * (first_slot + i), values[i], 4);
  return 0;
}

}  // namespace

int32_t kovamxf_set_frame_picture_checksum(kovamxf_file_t* file, uint32_t checksum) {
  if (int32_t r = writer_only(file, __func__)) return r;
  if (!file->cp_template) return KOVAMXF_ERR_NOT_INIT;
  return set_checksums(file, 0, &checksum, 1, __func__);
}

// checksums must hold one value for each configured audio channel. The picture CRC must be enabled
// as well, as set_checksums tests for it.
int32_t kovamxf_set_frame_audio_checksums(kovamxf_file_t* file, const uint32_t* checksums) {
  if (int32_t r = writer_only(file, __func__)) return r;
  if (null_args(__func__, {checksums})) return KOVAMXF_ERR_PARAM;
  if (!file->cp_template) return KOVAMXF_ERR_NOT_INIT;
  // Without per-channel slots the template has nothing behind the picture
  // slot; writing there would overwrite what follows.
  if (!(file->cp_config.encoder_capabilities & 0x40)) {
    kovamxf_log(0, "%s: not configured for audio CRC", __func__);
    return KOVAMXF_ERR_NOT_AVAILABLE;
  }
  return set_checksums(file, 1, checksums, file->cp_config.audio_channels, __func__);
}

// Does not write the package to the file. It fills in the fields that depend on the frame number,
// records the index entry and returns the file offset at which the package belongs. The descriptor
// must have been through kovamxf_add_cp_structures.
int32_t kovamxf_add_frame(kovamxf_file_t* file, const kovamxf_cp_descriptor_t* frame, uint64_t* position) {
  if (int32_t r = writer_only(file, __func__)) return r;
  if (null_args(__func__, {frame, position})) return KOVAMXF_ERR_PARAM;
  if (!(file->write_state & KOVAMXF_WRITE_STARTED) || (file->write_state & KOVAMXF_WRITE_FINALIZING)) {
    kovamxf_log(0, "%s: clip is not being recorded", __func__);
    return KOVAMXF_ERR_INVALID;
  }
  // The footer reserve is part of the need, so that the clip can still be closed after this frame.
  uint64_t need = file->write_position + file->footer_reserve + frame->total_length;
  if (need > uint64_t(file->allocated_size)) {
    uint64_t grow = (writer_index_duration(file) + 5) * file->frame_size_estimate;
    int32_t r = resize_clip(file, uint64_t(file->allocated_size) + file->footer_reserve + grow);
    // Tested again after the resize, because success does not promise that the full amount was
    // granted.
    if (r || need > uint64_t(file->allocated_size)) {
      kovamxf_log(0, "%s: frame does not fit in file", __func__);
      return KOVAMXF_ERR_NO_SPACE;
    }
  }
  // The descriptor itself is not changed, but the buffer it refers to is written, which takes a
  // non-const pointer.
  kovamxf_media_buffer_t* out = const_cast<kovamxf_media_buffer_t*>(&frame->cp);
  const kovamxf_cp_config_t& c = file->cp_config;
  if (!(c.cp_flags & 0x04)) {
    uint8_t count[2];
    // The counter has 16 bits and wraps: frame 65536 is written as 0.
    put_be(count, file->frame_counter & 0xffff, 2);
    int32_t r = kovamxf_cpyout(file, out, c.continuity_offset, count, 2);
    if (r < 0) return r;
    if (c.cp_flags & KOVAMXF_CP_FLAG_MPEG) {
      // Frames per thousand seconds, so 30000/1001 becomes 29970.
      uint32_t rate = uint32_t(uint64_t(c.edit_rate[0]) * 1000 / c.edit_rate[1]);
      uint32_t tc = kovamxf_frames_to_timecode(rate, int(file->drop_frame),
                                               uint32_t(file->start_timecode + file->frame_counter));
      uint8_t stamp[8] = {};
      Kova::storeLittle32(stamp, tc);
      // Keeps the low six bits of the first byte and sets bit 6 according to the drop-frame
      // setting.
      stamp[0] = uint8_t((stamp[0] & 0x3f) | (file->drop_frame ? 0x40 : 0));
      if ((r = kovamxf_cpyout(file, out, c.timecode_offset, stamp, 8)) < 0) return r;
    }
    uint8_t umid[32];
    // The byte is changed in a copy, so the UMID stored in the handle stays as the caller gave it.
    std::memcpy(umid, file->umid, 32);
    umid[12] = 0x33;
    if ((r = kovamxf_cpyout(file, out, c.umid_offset, umid, 32)) < 0) return r;
  }
  if (c.data_element && c.sizes.cp_data) {
    uint8_t generation[16];
    if (int32_t r = kovamxf_write_uid(file, generation, int32_t(kovamxf_get_this_generation_uid_index(file)))) return r;
    kovamxf_media_buffer_t* data = const_cast<kovamxf_media_buffer_t*>(&frame->data);
    if (int32_t r = kovamxf_cpyout(file, data, c.generation_uid_offset, generation, 16); r < 0) return r;
  }
  // The last step that can fail. Counter and write position move after it, so an error leaves them
  // where they were.
  if (file->write_state & KOVAMXF_WRITE_INDEX_KEPT)
    if (int32_t r = kovamxf_add_index_entry(file, frame)) return r;
  *position = file->write_position;
  ++file->frame_counter;
  file->write_position += frame->total_length;
  return 0;
}

// Tells the buffers apart by address, so the client must pass back the same object it was given
// and not a copy of it. The handle's own buffers are marked free for reuse or released when no
// longer needed; any other buffer is released at once.
int32_t kovamxf_notify_write_done(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer) {
  if (null_args(__func__, {file, buffer})) return KOVAMXF_ERR_PARAM;
  if (int32_t r = refuse_reader(file, __func__)) return r;
  if (buffer == &file->header_buffer) {
    file->write_state &= ~KOVAMXF_WRITE_HEADER_PENDING;
    if ((file->write_state & KOVAMXF_WRITE_RELEASE_HEADER) && file->header_buffer.data) {
      kovamxf_media_release(file, &file->header_buffer);
      // header points into the buffer just released, so it is cleared along with it.
      file->header = {};
    }
  } else if (buffer == &file->footer_buffer) {
    file->footer_busy = false;
    // Before that stage the footer buffer is kept and only marked as no longer busy.
    if (file->final_stage >= 5 && file->footer_buffer.data) kovamxf_media_release(file, &file->footer_buffer);
  } else if (buffer == &file->scratch) {
    file->write_state &= ~KOVAMXF_WRITE_SCRATCH_BUSY;
  } else {
    kovamxf_media_release(file, buffer);
  }
  return 0;
}

// Estimates how many more frames fit in storage bytes. A negative result is an error; a result
// above 0 is not, since the fixed-size case returns the index size. frames is 0 after an early
// error.
int32_t kovamxf_get_remaining_frames(kovamxf_file_t* file, int64_t storage, uint64_t* frames) {
  if (null_args(__func__, {file, frames})) return KOVAMXF_ERR_PARAM;
  *frames = 0;
  int64_t size = storage;
  // In linear mode the size of the header is set aside once more.
  if (file->write_state & KOVAMXF_WRITE_LINEAR) size -= int64_t(file->header.length);
  int64_t index = expanded_index_size(file);
  if (index < 0) {
    kovamxf_log(2, "%s: could not check index table size (%d)", __func__, int(index));
    // An unknown index size is logged and counted as 0, so the estimate comes out slightly high
    // instead of failing.
    index = 0;
  }
  size -= index;
  if (size < 0) return KOVAMXF_ERR_NO_SPACE;
  // With a resize callback, space already allocated but not yet written is added to what storage
  // offers.
  if (file->callbacks.resize) size += file->allocated_size - int64_t(file->write_position);
  // A non-zero package length means equal frames, so a division is enough: 10000000 bytes less a
  // reserve of 4096, at 1000000 per frame, give 9. Variable packages go through the partition
  // calculation below.
  uint32_t fixed = file->cp_config.sizes.cp_len;
  if (fixed) {
    size -= file->footer_reserve;
    if (size < 0) return KOVAMXF_ERR_NO_SPACE;
    *frames = uint64_t(size) / fixed;
    return int32_t(index);
  }
  return kovamxf_calc_body_frames_from_size(file, uint64_t(size), file->frame_size_estimate,
                                            writer_index_duration(file),
                                            (file->write_state & KOVAMXF_WRITE_FOOTER_INDEX) != 0, frames);
}

int32_t kovamxfb_get_remaining_frames(kovamxf_builder_t* builder, int64_t storage, uint64_t* frames) {
  if (null_args(__func__, {builder, frames})) return KOVAMXF_ERR_PARAM;
  *frames = 0;
  if (int32_t r = kovamxfb_check_prerequisites(builder)) return r;
  int64_t header = int64_t(kovamxfb_header_buffer_size(builder));
  // The header has not been written yet, so it is always subtracted, and a second time for linear
  // writing.
  int64_t size = storage - header;
  if (builder->user_flags & KOVAMXFB_LINEAR_WRITE) size -= header;
  if (size < 0) return KOVAMXF_ERR_NO_SPACE;
  uint32_t estimate = kovamxfb_estimate_frame_size(builder);
  // Also guards the division below.
  if (estimate == 0) return KOVAMXF_ERR_NOT_INIT;
  const kovamxf_cp_config_t& c = builder->config;
  if (c.video_container == KOVAMXF_VIDEO_KOVARAW) {
    size -= c.alignment_size;
    if (size < 0) return KOVAMXF_ERR_NO_SPACE;
    *frames = uint64_t(size) / estimate;
    return 0;
  }
  // The index segment sizes depend on the element counts of a handle.
  auto plan = std::make_unique<kovamxf_file_t>();
  // This handle is never initialised or opened. It carries just the fields set here for the size
  // calculation and is freed on return.
  plan->kag = c.alignment_size;
  plan->cp_config = c;
  plan->channels = c.sound_container == KOVAMXF_AUDIO_AES3 ? c.audio_channels : 0;
  plan->picture_elements = 1;
  plan->data_elements = c.data_element;
  plan->edit_rate[0] = c.edit_rate[0];
  plan->edit_rate[1] = c.edit_rate[1];
  plan->partition_duration = builder->partition_duration;
  return kovamxf_calc_body_frames_from_size(plan.get(), uint64_t(size), estimate, writer_index_duration(plan.get()),
                                            c.video_container == KOVAMXF_VIDEO_PRORES, frames);
}
