/*
 * Wraps opendir and its companions in a heap-allocated stream that owns the handle and one
 * reusable entry, which every successful read overwrites.
 */
#include "guicomponents/DirectoryStream.h"

#include <dirent.h>

#include <cerrno>
#include <new>

namespace GuiComponents {

struct DirectoryStream {
  DIR* handle = nullptr;
  DirectoryEntry entry{nullptr};
};

DirectoryStream* openDirectory(const char* folder) {
  if (folder == nullptr || *folder == '\0') {
    errno = EINVAL;
    return nullptr;
  }
  auto* stream = new (std::nothrow) DirectoryStream;
  if (stream == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  stream->handle = opendir(folder);
  if (stream->handle == nullptr) {
    delete stream;
    return nullptr;
  }
  return stream;
}

const DirectoryEntry* readDirectory(DirectoryStream* stream) {
  if (stream == nullptr || stream->handle == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  for (;;) {
    const dirent* found = readdir(stream->handle);
    // At the end readdir leaves errno unchanged, so a caller that must tell the end from an error
    // has to clear errno before reading.
    if (found == nullptr) return nullptr;
    if (found->d_name[0] == '\0') continue;
    stream->entry.name = found->d_name;
    return &stream->entry;
  }
}

void rewindDirectory(DirectoryStream* stream) {
  if (stream == nullptr || stream->handle == nullptr) {
    errno = EBADF;
    return;
  }
  rewinddir(stream->handle);
  stream->entry.name = nullptr;
}

int closeDirectory(DirectoryStream* stream) {
  if (stream == nullptr) {
    errno = EBADF;
    return 0;
  }
  // The stream is deleted whether or not closedir succeeds, so the pointer must not be used again
  // even after a result of 0.
  const bool closed = stream->handle != nullptr && closedir(stream->handle) == 0;
  delete stream;
  if (!closed) {
    errno = EBADF;
    return 0;
  }
  return 1;
}

}  // namespace GuiComponents
