// Recovery of clips whose recording was cut off: the complete content
// packages are counted, the duration set, and each frame's place kept.
#include <cinttypes>
#include <cstring>

#include "clips/mxf/KovaMxfFile.h"

using namespace kovamxf_detail;

namespace {

// Walks every complete content package from the start of the essence.
int32_t scan(kovamxf_file_t* file, uint64_t* count) {
  if (int32_t r = ensure_geometry(file)) return r;
  file->recovered.clear();
  file->recovery_limit = UINT64_MAX;
  kovamxf_recovered_frame_t found{};
  int32_t result = 0;
  while ((result = recovered_frame(file, file->recovered.size(), &found)) == 0) {
  }
  file->recovery_limit = 0;
  *count = file->recovered.size();
  if (!file->recovered.empty()) file->scan_position = file->recovered.back().end;
  kovamxf_log(6, "%s: found %" PRIu64 " complete frames, res %ld", "kovamxf_scan_frames", *count, long(result));
  return result;
}

}  // namespace

int32_t kovamxf_count_frames(kovamxf_file_t* file, uint64_t* count) {
  if (!file || !count) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  return scan(file, count);
}

int32_t kovamxf_scan_frames(kovamxf_file_t* file, uint64_t* count) {
  return kovamxf_count_frames(file, count);
}

int32_t kovamxf_attempt_recovery(kovamxf_file_t* file, kovamxf_recovery_record_t* record) {
  if (!file) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  uint64_t count = 0;
  int32_t result = scan(file, &count);
  // The scan ends at the first package that is cut off or damaged.
  if (result != 0 && result != KOVAMXF_ERR_READ && result != KOVAMXF_ERR_NO_MATCH && result != KOVAMXF_ERR_NO_KEY &&
      result != KOVAMXF_ERR_RANGE) {
    kovamxf_log(2, "%s: failed, res %ld", __func__, long(result));
    file->recovered.clear();
    return result;
  }
  if (count == 0) {
    kovamxf_log(6, "%s: res %ld but frame_count %" PRIu64 ", probably internal error", __func__, long(result), count);
    return KOVAMXF_ERR_INTERNAL;
  }
  kovamxf_log(6, "%s: success, res %ld", __func__, long(result));
  file->state &= ~KOVAMXF_STATE_RECOVERY;
  file->duration = count;
  file->essence_end = file->scan_position;
  if (record) {
    std::memcpy(record->umid, file->umid, 32);
    record->frame_count = count;
  }
  return 0;
}

int32_t kovamxf_apply_recovery(kovamxf_file_t* file, const kovamxf_recovery_record_t* record) {
  if (!file || !record) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = refuse_writer(file, __func__)) return r;
  if (std::memcmp(record->umid, file->umid, 32) != 0) {
    kovamxf_log(0, "%s: UMID mismatch", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  if (record->frame_count == 0) return KOVAMXF_ERR_INVALID;
  if (int32_t r = ensure_geometry(file)) return r;
  // Frames are found as they are asked for, up to the saved count.
  file->recovered.clear();
  file->recovery_limit = record->frame_count;
  file->state &= ~KOVAMXF_STATE_RECOVERY;
  file->duration = record->frame_count;
  return 0;
}
