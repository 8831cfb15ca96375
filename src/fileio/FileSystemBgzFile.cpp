/*
 * Reads and writes gzip and bzip2 files through the file system interface, with offsets counted in
 * uncompressed bytes. openResolved() picks the library from the file name and sets one of two
 * handles; the other operations branch on which handle is set. Transfers position the stream
 * through seekBefore() and then run in readSome() or writeSome(). zlib tracks its own position,
 * while for bzip2 bytesDone does so and must be updated with each transfer.
 */
#include "fileio/FileSystemBgzFile.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>

namespace {

// Both libraries count in int; larger requests go through in pieces.
constexpr int64_t kChunk = 1 << 30;

gzFile gz(void* handle) { return static_cast<gzFile>(handle); }

}  // namespace

FileSystemBgzFile::FileSystemBgzFile() : FileSystemFile("FileSystemBgzFile") {}

FileSystemBgzFile::FileSystemBgzFile(const FileSystemBgzFile& other) : FileSystemFile(other) {
  printDebug("FileSystemBgzFile() copy ctor");
}

FileSystemBgzFile::~FileSystemBgzFile() {
  printDebug("FileSystemBgzFile() dtor");
  // Called here because, once the base destructor runs, virtual calls no longer reach this class's
  // overrides.
  closeUrl();
}

std::unique_ptr<FileSystem> FileSystemBgzFile::clone() const {
  printDebug("clone: called");
  return std::make_unique<FileSystemBgzFile>(*this);
}

ErrorValue FileSystemBgzFile::closeHandles() {
  // The result is kept until both handles and the position are reset, so a failed close still
  // leaves the object without an open stream. BZ2_bzclose returns nothing, so only gzip can report
  // a failure.
  int gzResult = Z_OK;
  if (gzHandle != nullptr) gzResult = gzclose(gz(gzHandle));
  if (bzHandle != nullptr) BZ2_bzclose(bzHandle);
  gzHandle = nullptr;
  bzHandle = nullptr;
  bytesDone = 0;
  return gzResult == Z_OK ? ErrorValue() : ErrorValue("Failed to close URL.");
}

ErrorValue FileSystemBgzFile::fileClose() {
  printDebug("FileSystemBgzFile::fileClose()");
  ErrorValue result = closeHandles();
  openMode.clear();
  return result;
}

void FileSystemBgzFile::reportStillOpen() const {
  reportError("fileOpen: Internal error: file '%s' is still open, file pointer is %p", fileName.c_str(),
              gzHandle != nullptr ? gzHandle : bzHandle);
}

ErrorValue FileSystemBgzFile::openResolved(int mode, int permissions) {
  // A compressed stream cannot be changed in the middle without rewriting what follows, so update
  // mode is refused before any handle is opened.
  if (mode == 2) {
    reportError("fileOpen: Cannot update compressed file '%s' in place.", fileName.c_str());
    return ErrorValue("Compressed file '%s' cannot be opened for update.", fileName.c_str());
  }
  if (mode != 0 && mode != 1) {
    reportError("fileOpen: Unknown mode '%d'.", mode);
    return ErrorValue("Unknown mode for opening file.");
  }
  openMode = mode == 0 ? "rb" : "wb";
  printDebug("fileOpen: opening '%s' in mode '%d' (flags '%s', access %d)", fileName.c_str(), permissions,
             openMode.c_str(), permissions);
  bytesDone = 0;
  // Case is ignored, so "scan.BZ2" also goes to bzip2. Every other name goes to zlib, which when
  // reading passes through files without a gzip header unchanged.
  if (boost::algorithm::iends_with(fileName, "bz2")) {
    bzHandle = BZ2_bzopen(fileName.c_str(), openMode.c_str());
    if (bzHandle == nullptr) return ErrorValue("BZ2_bzopen(%s,%s) failed.", fileName.c_str(), openMode.c_str());
    return ErrorValue();
  }
  gzHandle = gzopen(fileName.c_str(), openMode.c_str());
  if (gzHandle == nullptr) {
    reportError("GZFile could not be created.");
    return ErrorValue("Could not open gzfile '%s'.", fileName.c_str());
  }
  return ErrorValue();
}

// bzlib has no seek call, so the stream is moved by reading and dropping data, or by writing
// filler. readSome() and writeSome() advance bytesDone on the way. Going back would mean starting
// over, so a negative distance is refused, and reaching the end of the data early is an error.
ErrorValue FileSystemBgzFile::seekBzip2(int64_t distance) {
  if (distance < 0) return ErrorValue("Backward seeking not supported.");
  if (distance == 0) return ErrorValue();
  std::vector<char> scratch;
  // The allocation may throw, while file system operations report failure by return value.
  try {
    scratch.resize(static_cast<size_t>(std::min<int64_t>(distance, kChunk)));
  } catch (const std::bad_alloc&) {
    return ErrorValue("Out of memory.");
  }
  // A write stream moves forward by writing zeros, as zlib does for gzip.
  const int64_t moved = accessMode == 1 ? writeSome(scratch.data(), distance) : readSome(scratch.data(), distance);
  if (moved != distance) return ErrorValue("Error while reading. %lld bytes read.", static_cast<long long>(moved));
  return ErrorValue();
}

ErrorValue FileSystemBgzFile::fileSeek(int64_t offset, int origin) {
  printDebug("fileSeek(%lld, %d)", static_cast<long long>(offset), origin);
  if (gzHandle != nullptr) {
    // The origins 0, 1 and 2 have the same values as SEEK_SET, SEEK_CUR and SEEK_END. zlib refuses
    // SEEK_END, and allows moving backward only when reading, where it rewinds and decompresses
    // again.
    if (gzseek64(gz(gzHandle), offset, origin) < 0) return ErrorValue("Bad offset %lld.", static_cast<long long>(offset));
    return ErrorValue();
  }
  if (bzHandle == nullptr) return ErrorValue("No opened file descriptor.");
  switch (origin) {
    case 0:
      // Turns an absolute offset into a distance: with 1000 bytes done, offset 1500 skips 500
      // bytes, while offset 400 gives -600 and fails.
      return seekBzip2(offset - bytesDone);
    case 1:
      return seekBzip2(offset);
    case 2:
      return ErrorValue("Cannot SEEK_END on current opened file.");
    default:
      return ErrorValue("No seek mode specified.");
  }
}

// Shared first step of the read and write operations; -1 leaves the stream where it is.
ErrorValue FileSystemBgzFile::seekBefore(int64_t offset) {
  if (offset == -1) return ErrorValue();
  return fileSeek(offset, 0);
}

// Returns the number of bytes delivered, which is below size when the data ends early, or -1 when
// the first piece already fails. An error after some data returns the bytes of the completed
// pieces.
int64_t FileSystemBgzFile::readSome(void* buffer, int64_t size) {
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < size) {
    // A request of 2.5 GiB is passed on as pieces of 1, 1 and 0.5 GiB, each fitting in an int.
    const int piece = static_cast<int>(std::min(size - done, kChunk));
    const int count = gzHandle != nullptr ? gzread(gz(gzHandle), out + done, static_cast<unsigned>(piece))
                                          : BZ2_bzread(bzHandle, out + done, piece);
    if (count < 0) return done > 0 ? done : -1;
    if (bzHandle != nullptr) bytesDone += count;
    done += count;
    // A short piece means the stream has no more to give, so no further call is made.
    if (count < piece) break;
  }
  return done;
}

int64_t FileSystemBgzFile::writeSome(const void* buffer, int64_t size) {
  const char* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < size) {
    const int piece = static_cast<int>(std::min(size - done, kChunk));
    // BZ2_bzwrite takes a non-const pointer, hence the cast.
    const int count = gzHandle != nullptr ? gzwrite(gz(gzHandle), in + done, static_cast<unsigned>(piece))
                                          : BZ2_bzwrite(bzHandle, const_cast<char*>(in + done), piece);
    // zlib reports a failed write as 0 and bzlib as -1, so both end the loop. The caller sees the
    // failure as a count below size.
    if (count <= 0) break;
    if (bzHandle != nullptr) bytesDone += count;
    done += count;
  }
  return done;
}

ErrorValue FileSystemBgzFile::fileRead(void* buffer, int64_t offset, int64_t size) {
  if (size == 0) return ErrorValue();
  if (gzHandle == nullptr && bzHandle == nullptr) return ErrorValue("No opened file descriptor.");
  ErrorValue seek = seekBefore(offset);
  if (seek.isError) return seek;
  // A short read fails as a whole, but the stream has still moved past the bytes that were
  // delivered.
  if (size < 0 || readSome(buffer, size) != size)
    return ErrorValue(gzHandle != nullptr ? "gzread could not read %lld bytes." : "bzread could not read %lld bytes.",
                      static_cast<long long>(size));
  return ErrorValue();
}

ErrorValue FileSystemBgzFile::fileTryRead(void* buffer, int64_t offset, int64_t size, int64_t* bytesRead) {
  if (bytesRead == nullptr) return ErrorValue("FileSystemBgzFile::fileTryRead parameter bytesRead is NULL");
  if (size == 0) return ErrorValue();
  if (gzHandle == nullptr && bzHandle == nullptr) return ErrorValue("No opened file descriptor.");
  ErrorValue seek = seekBefore(offset);
  if (seek.isError) return seek;
  // readSome() may return -1; the caller is given 0 instead, and the call then fails just as at
  // the end of the data.
  const int64_t count = size < 0 ? 0 : readSome(buffer, size);
  *bytesRead = std::max<int64_t>(count, 0);
  if (count > 0) return ErrorValue();
  return ErrorValue(gzHandle != nullptr ? "gzread could not read any bytes." : "bzread could not read any bytes.");
}

ErrorValue FileSystemBgzFile::fileWrite(const void* buffer, int64_t offset, int64_t size) {
  if (size == 0) return ErrorValue();
  if (gzHandle == nullptr && bzHandle == nullptr) return ErrorValue("No opened file descriptor.");
  // An offset beyond the current position fills the gap with zeros: after 60 bytes, writing at
  // offset 100 first stores 40 zero bytes. An offset before it fails, as written data cannot be
  // revisited.
  ErrorValue seek = seekBefore(offset);
  if (seek.isError) return seek;
  if (size < 0 || writeSome(buffer, size) != size)
    return ErrorValue(gzHandle != nullptr ? "gzread could not write %lld bytes." : "bzwrite could not write %lld bytes.",
                      static_cast<long long>(size));
  return ErrorValue();
}
