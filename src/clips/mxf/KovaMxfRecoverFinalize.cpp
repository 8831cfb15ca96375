// Closing an interrupted recording: a clip opened for recovery gets its last
// index, a footer and a random index pack, and its header patched in place.
#include <cinttypes>
#include <cstring>
#include <new>

#include "clips/mxf/KovaMxfWriter.h"

using namespace kovamxf_detail;

namespace {

// What the writer needs of a clip that was opened for reading.
int32_t take_over(kovamxf_file_t* file) {
  uint64_t frames = file->duration;
  // After kovamxf_apply_recovery only the frame count is certain, so the frames are located here.
  // A failure returns before any writer field has changed.
  for (uint64_t k = 0; k < frames; ++k) {
    kovamxf_recovered_frame_t found{};
    if (int32_t r = recovered_frame(file, k, &found)) return r;
  }
  // The code below relies on a first frame and a first body partition.
  if (frames == 0 || file->recovered.size() < frames || file->partitions.empty()) return KOVAMXF_ERR_INVALID;
  bool sound = file->channels && file->sound_container;
  // The number of labels has to agree with kovamxf_body_partition_pack_size, which assumes two
  // plus one each for sound and data.
  file->container_labels[0] = kovamxf_ul(KOVAMXF_UL_MULTIPLE_MAPPINGS);
  file->container_labels[1] = file->picture_container;
  file->container_label_count = 2;
  if (sound) file->container_labels[file->container_label_count++] = file->sound_container;
  bool data = file->data_key != nullptr;
  if (data) file->container_labels[file->container_label_count++] = kovamxf_ul(KOVAMXF_UL_AUX_DATA_CONTAINER);
  file->body_pack_size = kovamxf_body_partition_pack_size(file->kag, sound, data);
  kovamxf_cp_config_t& c = file->cp_config;
  c.video_container = uint32_t(file->video_type);
  c.sound_container = sound ? KOVAMXF_AUDIO_AES3 : KOVAMXF_AUDIO_NONE;
  c.audio_channels = sound ? file->channels : 0;
  c.picture_elements = 1;
  c.alignment_size = file->kag;
  c.frame_alignment = file->kag;
  c.sizes.cp_len = file->edit_unit_byte_count;
  c.sizes.cp_hdr = file->picture_delta;
  c.sizes.audio_channel = file->sound_stride;
  c.sizes.audio_offset = file->first_sound_delta;
  c.sizes.audio_data = c.audio_channels * file->sound_stride;
  c.sizes.cp_data = data ? file->data_item_size : 0;
  bool indexed = file->video_type == KOVAMXF_VIDEO_PRORES || file->video_type == KOVAMXF_VIDEO_MPEG;
  file->index_mode = file->video_type == KOVAMXF_VIDEO_PRORES ? kovamxf_write_index_mode::prores
                     : file->video_type == KOVAMXF_VIDEO_MPEG ? kovamxf_write_index_mode::mpeg
                                                              : kovamxf_write_index_mode::raw_constant;
  // From here on a repeated kovamxf_recover_finalize_clip skips this function.
  file->state |= KOVAMXF_STATE_WRITER;
  file->write_state = KOVAMXF_WRITE_FILE | KOVAMXF_WRITE_STARTED |
                      (indexed ? KOVAMXF_WRITE_INDEX_KEPT | KOVAMXF_WRITE_FOOTER_INDEX : 0);
  if (file->callbacks.min_io == 0) file->callbacks.min_io = 1;
  // Leaves room for partitions still to be added, since kovamxf_write_partition_header refuses a
  // body partition at the capacity.
  file->partition_capacity = uint32_t(file->partitions.size() + frames + 3);

  // Body partitions lie in the gaps between frames; each takes its pack and
  // index bytes out of the essence stream.
  std::vector<uint64_t> bodies(1, file->partitions[0]);
  // Pack and index bytes in front of the first frame: a partition at 1000 with frame 0 at 1512
  // gives 512.
  file->partition_bytes_total = file->recovered[0].offset - bodies[0];
  uint64_t last_partition_first_frame = 0;
  for (uint64_t k = 1; k < frames; ++k) {
    const kovamxf_recovered_frame_t& before = file->recovered[k - 1];
    const kovamxf_recovered_frame_t& frame = file->recovered[k];
    // If a frame ends at 5000 and the next starts at 5812, a partition lies at 5000 and adds 812
    // bytes to the total.
    if (frame.offset > before.end) {
      bodies.push_back(before.end);
      file->partition_bytes_total += frame.offset - before.end;
      last_partition_first_frame = k;
    }
  }
  // The offsets derived from the frames replace the list the clip was opened with. Each of them
  // carries essence, hence BodySID 1 throughout.
  file->partitions = bodies;
  file->partition_sids.assign(bodies.size(), 1);
  file->first_body_partition = bodies[0];
  file->previous_partition = bodies.back();
  file->frame_counter = frames;
  file->write_position = file->recovered[frames - 1].end;
  file->allocated_size = int64_t(file->write_position);
  // Frames before the last body partition count as indexed. With 250 frames and the last partition
  // starting at frame 200, 50 entries are still pending.
  file->entries_written = last_partition_first_frame;
  if (!indexed) return 0;
  uint64_t pending = frames - last_partition_first_frame;
  file->entry_capacity = uint32_t(pending);
  try {
    // An entry has 15 bytes: two left zero, one of flags, eight of stream offset and four of slice
    // offset.
    file->entries.assign(size_t(pending) * 15, 0);
  } catch (const std::bad_alloc&) {
    return KOVAMXF_ERR_ALLOC;
  }
  for (uint64_t k = last_partition_first_frame; k < frames; ++k) {
    const kovamxf_recovered_frame_t& frame = file->recovered[k];
    uint8_t* e = file->entries.data() + size_t(k - last_partition_first_frame) * 15;
    e[2] = 0x80;
    // Turns a file offset into an essence offset. With the numbers above, 5812 - 1324 - 1000 =
    // 3488, the essence between 1512 and 5000. The total already includes every gap, so this holds
    // only for frames of the last partition.
    uint64_t stream = frame.offset - file->partition_bytes_total - file->first_body_partition;
    // Both offsets are stored in host byte order.
    std::memcpy(e + 3, &stream, 8);
    std::memcpy(e + 11, &frame.slice_offset, 4);
  }
  file->pending_entries = uint32_t(pending);
  return 0;
}

}  // namespace

// Takes the clip over as a writer on the first call, deals with the pending index entries and then
// leaves footer, random index pack and header to kovamxf_finish_recovered.
int32_t kovamxf_recover_finalize_clip(kovamxf_file_t* file, uint64_t* final_size) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (!(file->state & KOVAMXF_STATE_WRITER)) {
    // kovamxf_attempt_recovery leaves frames behind, kovamxf_apply_recovery a limit; having
    // neither means that no recovery took place.
    if (file->recovered.empty() && !file->recovery_limit) {
      kovamxf_log(0, "%s: clip was not recovered", __func__);
      return KOVAMXF_ERR_INVALID;
    }
    if (!file->callbacks.write || !file->header.data) {
      kovamxf_log(0, "%s: no write callback or header", __func__);
      return KOVAMXF_ERR_NOT_INIT;
    }
    if (int32_t r = take_over(file)) return r;
  }
  // The last segment: into a body partition of its own when the index lies in
  // the body partitions, else kept for the footer.
  if (file->pending_entries) {
    if (file->partitions.size() > 1) {
      if (int32_t r = start_bp_flush_its(file)) return r;
      file->expanded_index.clear();
    } else {
      // The segment is built in the scratch buffer, which must not be in use by another operation.
      if (file->write_state & KOVAMXF_WRITE_SCRATCH_BUSY) return KOVAMXF_ERR_BUSY;
      kovamxf_wbuffer_t cursor{file->scratch.data, file->scratch_size};
      // A positive result is the segment's size, so only negative values are errors.
      if (int32_t r = write_index_segment(file, &cursor); r < 0) return r;
      file->pending_entries = 0;
    }
  }
  return kovamxf_finish_recovered(file, final_size);
}
