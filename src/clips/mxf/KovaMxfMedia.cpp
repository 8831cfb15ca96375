// Media buffers: memory the library reads into, the client's or the heap's.
#include <cinttypes>
#include <cstdlib>

#include "clips/mxf/KovaMxfFile.h"

// Returns the size obtained, or a negative error. With a media_alloc callback its result is handed
// back as it is, so callers compare it with the size they asked for.
int64_t kovamxf_media_alloc(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer, uint64_t size) {
  if (!file || !buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // Set before the callback runs, so a type that the callback stores is kept.
  buffer->type = 0;
  if (file->callbacks.media_alloc) return file->callbacks.media_alloc(buffer, size, size);
  // malloc(0) may return null, which would look like a failure, so an empty buffer still gets one
  // byte.
  buffer->data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  buffer->valid = 0;
  if (!buffer->data) {
    kovamxf_log(0, "alloc of media buffer failed");
    return KOVAMXF_ERR_ALLOC;
  }
  return int64_t(size);
}

void kovamxf_media_release(kovamxf_file_t* file, kovamxf_media_buffer_t* buffer) {
  if (!file || !buffer) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return;
  }
  if (file->callbacks.media_release)
    file->callbacks.media_release(buffer);
  else
    std::free(buffer->data);
  // Clearing the pointer makes a second release on the heap path harmless, since free accepts
  // null.
  buffer->data = nullptr;
  buffer->valid = 0;
}

int32_t kovamxf_media_buffer_address_set(kovamxf_media_buffer_t* buffer, uint64_t address) {
  if (!buffer) return KOVAMXF_ERR_PARAM;
  buffer->address = address;
  buffer->valid = 1;
  return 0;
}

int32_t kovamxf_media_buffer_address_invalidate(kovamxf_media_buffer_t* buffer) {
  if (!buffer) return KOVAMXF_ERR_PARAM;
  buffer->valid = 0;
  return 0;
}

// Makes view describe source from offset onwards without copying bytes. The view shares the
// source's memory, so it must not outlive it. With source data at 0x1000 and offset 16, an empty
// view gets 0x1010.
int32_t kovamxf_media_buffer_offset(kovamxf_media_buffer_t* view, const kovamxf_media_buffer_t* source,
                                    uint64_t offset) {
  if (!view || !source) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_log(6, "%s in: src 0x%016" PRIx64 " %p t %u val %u, dst 0x%016" PRIx64 " %p t %u val %u, o %" PRIu64,
              __func__, source->address, static_cast<void*>(source->data), source->type, source->valid,
              view->address, static_cast<void*>(view->data), view->type, view->valid, offset);
  if (source->data) {
    // A view that already has memory of its own keeps that pointer; only an unset one is pointed
    // into the source.
    if (!view->data) view->data = source->data + offset;
    if (source->type == 1 && !view->valid) {
      view->type = 1;
      view->address = source->address + offset;
      view->valid = source->valid;
    }
  } else {
    view->data = nullptr;
    // An address already marked valid in the view wins over one derived from the source.
    if (!view->valid) {
      view->type = source->type;
      view->address = source->address + offset;
      view->valid = source->valid;
    }
  }
  kovamxf_log(6, "%s out: dst 0x%016" PRIx64 " %p t %u val %u, o %" PRIu64, __func__, view->address,
              static_cast<void*>(view->data), view->type, view->valid, offset);
  return 0;
}
