/*
 * Serves local files through one std::fstream. Opening picks the stream flags from the access
 * mode; reads, writes and seeks check that the stream is open before they move the position, and
 * judge the result by the stream's state. Reading and writing share a single position in the file,
 * so each moves it for the other.
 */
#include "fileio/FileSystemFileStream.h"

FileSystemFileStream::FileSystemFileStream() : FileSystemFile("FileSystemFileStream") {}

// The stream cannot be copied and is left default constructed, so the copy starts with no open
// file.
FileSystemFileStream::FileSystemFileStream(const FileSystemFileStream& other) : FileSystemFile(other) {}

// This call clears only the folder and the name; the stream's own destructor closes the file.
FileSystemFileStream::~FileSystemFileStream() { closeUrl(); }

std::unique_ptr<FileSystem> FileSystemFileStream::clone() const {
  printDebug("clone: called");
  return std::make_unique<FileSystemFileStream>(*this);
}

ErrorValue FileSystemFileStream::openResolved(int mode, int) {
  // Binary keeps line ends from being translated, so offsets and sizes count the bytes on disk.
  std::ios::openmode flags = std::ios::binary;
  switch (mode) {
    case 0: flags |= std::ios::in; break;
    case 1: flags |= std::ios::out | std::ios::trunc; break;
    // Without trunc the content is kept, and the file must already exist.
    case 2: flags |= std::ios::in | std::ios::out; break;
    default:
      reportError("fileOpen: Unknown mode '%d'.", mode);
      return ErrorValue("Unknown mode for opening file.");
  }
  // Drops failure flags left by an earlier file, so the test below speaks for this open alone.
  stream.clear();
  stream.open(fileName, flags);
  if (!stream.is_open() || stream.fail()) {
    reportError("fileOpen: Failed to open file '%s'.", fileName.c_str());
    return ErrorValue("Could not open file '%s'.", fileName.c_str());
  }
  return ErrorValue();
}

ErrorValue FileSystemFileStream::fileClose() {
  if (stream.is_open()) stream.close();
  fileName.clear();
  return ErrorValue();
}

ErrorValue FileSystemFileStream::fileSeek(int64_t offset, int origin) {
  printDebug("fileSeek: ignoring parameter whence = %d.", origin);
  if (!stream.is_open()) {
    reportError("fileSeek: File '%s' has not been opened.", fileName.c_str());
    return ErrorValue("Failed to seek in file '%s'.", fileName.c_str());
  }
  // The origin is only logged; the offset counts from the start. A negative one skips the seek and
  // joins the error path below.
  if (offset >= 0) stream.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  if (offset < 0 || stream.fail()) {
    reportError("fileRead: Bad offset %lld.", static_cast<long long>(offset));
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  return ErrorValue();
}

ErrorValue FileSystemFileStream::fileRead(void* buffer, int64_t offset, int64_t size) {
  if (!stream.is_open()) {
    reportError("fileRead: File '%s' has not been opened for reading.", fileName.c_str());
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  // -1 reads on from the current position; other negative offsets fail in fileSeek.
  if (offset != -1) {
    ErrorValue seek = fileSeek(offset, 0);
    if (seek.isError) {
      reportError("fileRead: Bad offset %lld.", static_cast<long long>(offset));
      return seek;
    }
  }
  // A short read sets the fail state, so 6 bytes left for a request of 10 is an error here, where
  // fileTryRead accepts them.
  if (size > 0) stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
  if (size < 0 || stream.fail()) {
    reportError("fileRead: Failed to read block of size %lld at offset %lld.", static_cast<long long>(size),
                static_cast<long long>(offset));
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  return ErrorValue();
}

ErrorValue FileSystemFileStream::fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) {
  if (!stream.is_open()) {
    reportError("fileTryRead: File '%s' has not been opened for reading.", fileName.c_str());
    return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
  }
  if (offset != -1) {
    ErrorValue seek = fileSeek(offset, 0);
    if (seek.isError) {
      reportError("fileTryRead: Bad offset %lld.", static_cast<long long>(offset));
      return seek;
    }
  }
  int64_t count = 0;
  if (size > 0) {
    stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    // gcount tells what arrived even when the request was not filled: 10 wanted with 6 left gives
    // 6 and success. The count is therefore judged before the fail state.
    count = stream.gcount();
  }
  if (bytesRead != nullptr) *bytesRead = count;
  // Also taken for a size of 0 or less, where nothing was read and the stream may still be good.
  if (count < 1) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (stream.fail()) {
      reportError("fileTryRead: Failed to read up to %lld bytes at offset %lld.", static_cast<long long>(size),
                  static_cast<long long>(offset));
      return ErrorValue("Failed to read from file '%s'.", fileName.c_str());
    }
    reportError("fileTryRead: Failed to read up to %lld bytes at offset %lld (but stream is good)",
                static_cast<long long>(size), static_cast<long long>(offset));
    return ErrorValue("Failed to read from file '%s'. (but stream is good)", fileName.c_str());
  }
  return ErrorValue();
}

ErrorValue FileSystemFileStream::fileWrite(const void* buffer, int64_t offset, int64_t size) {
  if (!stream.is_open()) {
    reportError("fileWrite: File '%s' has not been opened for writing.", fileName.c_str());
    return ErrorValue("Failed to write to file '%s'.", fileName.c_str());
  }
  // Writes need a real offset; -1 does not mean the current position here as it does for reads.
  if (offset >= 0) stream.seekp(static_cast<std::streamoff>(offset), std::ios::beg);
  if (offset < 0 || stream.fail()) {
    reportError("fileWrite: bad offset %lld", static_cast<long long>(offset));
    return ErrorValue("Failed to write to file '%s'.", fileName.c_str());
  }
  if (size > 0) stream.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size));
  if (size < 0 || stream.fail()) {
    reportError("fileWrite: write failed");
    return ErrorValue("Failed to write to file '%s'.", fileName.c_str());
  }
  return ErrorValue();
}
