/*
 * Opens an MXF clip and answers the extractor's basic queries about it: frame count, per-frame
 * camera headers and picture bytes. A clip is either opened here by path, with the library reading
 * through readCallback, or borrowed from a container with its handle and descriptor; ownsClip
 * tells the destructor which case holds. Frame positions come from the library handle, while the
 * picture bytes are read straight from the descriptor at the span the library gives.
 */
#include "clips/mxfmeta/KovaMxfUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "clips/containers/MxfContainer.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The library's log is process-wide: the last reader to open a clip sets it.
void setLibraryLog(const MetaDataInterface* owner) { kovamxf_set_log(owner && owner->getHexOutput() ? 5 : 0, nullptr); }

}  // namespace

// The descriptor must be open and stored before kovamxf_open_read, because readCallback fetches it
// from this object. A constructor that throws gets no destructor call, so the failure paths close
// what they opened themselves.
KovaMxfUtil::KovaMxfUtil(const std::string& clipPath, MetaDataInterface* owner) : path(clipPath), extractor(owner) {
  setLibraryLog(extractor);
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ErrorValue("Failed to open file: %s : %s", path.c_str(), std::strerror(errno));
  kovamxf_callbacks_t callbacks{};
  callbacks.read = &KovaMxfUtil::readCallback;
  callbacks.user = this;
  int32_t status = 0;
  handle = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
  // A missing handle with status 0 counts as refused too and is reported as KOVAMXF_ERR_INTERNAL.
  if (!handle || status != 0) {
    // The library's own code and text say why: errno is unrelated to most
    // refusals.
    const int32_t code = status != 0 ? status : KOVAMXF_ERR_INTERNAL;
    kovamxf_close(handle);
    handle = nullptr;
    ::close(fd);
    fd = -1;
    throw ErrorValue(code, "%s : %s", path.c_str(), kovamxf_error_text(code));
  }
  if (kovamxf_get_essence_types(handle, &videoType, &audioType) != 0) {
    kovamxf_close(handle);
    ::close(fd);
    throw ErrorValue("Error getting mxf essence types.");
  }
}

KovaMxfUtil::KovaMxfUtil(KovaFileIO::MxfContainer& clip, MetaDataInterface* owner)
    : handle(clip.getLibraryHandle()),
      videoType(clip.getEssenceType()),
      audioType(clip.getSoundEssenceType()),
      fd(clip.getFileDescriptor()),
      path(clip.getFileName()),
      extractor(owner),
      ownsClip(false) {
  setLibraryLog(extractor);
}

KovaMxfUtil::~KovaMxfUtil() {
  if (!ownsClip) return;
  // The handle goes first, as the callback it was opened with reads from fd.
  kovamxf_close(handle);
  if (fd >= 0) ::close(fd);
}

int64_t KovaMxfUtil::readCallback(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                                  uint64_t size, void* user) {
  if (!buffer || !buffer->data || !user || !position) {
    logError("[%s:%d] called with zero pointer", "KovaMxfUtil::readCallback", __LINE__);
    return -1;
  }
  // Seeks before each read, since other code, such as the sound export, moves the same
  // descriptor's position.
  const int descriptor = static_cast<KovaMxfUtil*>(user)->fd;
  const off_t at = ::lseek(descriptor, position->position, position->negative ? SEEK_END : SEEK_SET);
  if (at < 0) {
    logError("[%s:%d] seek failed, errno: %d", "KovaMxfUtil::readCallback", __LINE__, errno);
    return -1;
  }
  return ::read(descriptor, buffer->data + offset, size);
}

void KovaMxfUtil::report(int level, const std::string& text) {
  if (extractor) extractor->reportMessage(level, text + "\n");
}

uint64_t KovaMxfUtil::getDuration() {
  uint64_t duration = 0;
  // A failed lookup gives 0, which extractAudio tests for before it takes duration - 1 as the last
  // frame.
  return kovamxf_get_duration(handle, &duration) == 0 ? duration : 0;
}

int32_t KovaMxfUtil::readFrameHeader(uint64_t frame, uint8_t* header) {
  return kovamxf_get_frame_kova_metadata(handle, frame, header);
}

int32_t KovaMxfUtil::readFrameData(uint64_t frame, uint8_t** buffer, uint64_t* offset, uint64_t* size) {
  if (!buffer || !offset || !size) return KOVAMXF_ERR_PARAM;
  *buffer = nullptr;
  const int32_t code = kovamxf_get_video_frame_span(handle, frame, offset, size);
  if (code != 0) {
    report(4, "Failed to retrieve span of frame " + std::to_string(frame));
    return code;
  }
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[*size]);
  if (!data) return KOVAMXF_ERR_ALLOC;
  // pread leaves the descriptor's position alone. With a span of 1000 bytes and only 600 left in
  // the file, size comes back as 600.
  const ssize_t got = ::pread(fd, data.get(), *size, off_t(*offset));
  // A short read means a cut file: hand back only what is really there.
  if (got < 0) return KOVAMXF_ERR_READ;
  *size = uint64_t(got);
  *buffer = data.release();
  return 0;
}

int32_t KovaMxfUtil::loadTrackMetadata() {
  const uint8_t* reference = nullptr;
  int32_t code = 0;
  for (int32_t slot : {0, 1, 9, 10, 11, 12}) code = kovamxf_get_clip_metadata_ref(handle, slot, &reference);
  for (int32_t slot : {13, 14, 15, 16}) code = kovamxf_get_track_metadata_ref(handle, slot, 0, &reference);
  return code;
}
