/*
 * Answers questions about files through C streams and stat: whether bytes remain, how large a file
 * is, whether its time differs. Failures are returned as an ErrorValue, except in fbytesfleft,
 * which throws it. The path form of fileSize opens the file and leaves the measuring to the handle
 * form.
 */
#include "base/FileFunctions.h"

#include "base/ErrorValue.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Closes a FILE handle when the scope ends.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

bool fbytesfleft(FILE* file) {
  if (file == nullptr) throw ErrorValue("fbytesfleft() file = NULL.");
  off_t position = ftello(file);
  if (position < 0) throw ErrorValue("fbytesfleft(): failed to get file position.");
  // One byte is really read, because a stream reports its end only after a read has run into it.
  bool more = std::fgetc(file) != EOF;
  if (!more && std::ferror(file)) throw ErrorValue("fbytesfleft(): read error, but not EOF.");
  // This wipes the error flag together with the end-of-file flag, so ferror has to be asked before
  // it.
  std::clearerr(file);
  if (fseeko(file, position, SEEK_SET) != 0) throw ErrorValue("fbytesfleft(): failed to reposition file pointer.");
  if (ftello(file) != position) {
    throw ErrorValue("fbytesfleft():  position error after repositioning file pointer.");
  }
  return more;
}

ErrorValue fileSize(FILE* file, uint64_t* size) {
  if (size == nullptr) return {};
  *size = 0;
  if (file == nullptr) return {};
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || status.st_size < 0) {
    return ErrorValue("failed to get file size. errno is %d", errno);
  }
  *size = static_cast<uint64_t>(status.st_size);
  return {};
}

ErrorValue fileSize(const std::string& path, uint64_t* size) {
  // Cleared here as well, since a failed open returns before the handle form could do it.
  if (size != nullptr) *size = 0;
  FileCloser closer{std::fopen(path.c_str(), "rb")};
  if (closer.file == nullptr) {
    return ErrorValue("failed to get size of file '%s': cannot open file", path.c_str());
  }
  return fileSize(closer.file, size);
}

ErrorValue fileTimeDiffers(const char* path, int64_t time, bool& differs) {
  differs = false;
  if (path == nullptr) return {};
  struct stat status {};
  if (stat(path, &status) != 0) return ErrorValue("%s", errnoText());
  // Older and newer both count as different, compared in whole seconds.
  differs = static_cast<int64_t>(status.st_mtime) != time;
  return {};
}

const char* errnoText() {
  // Each thread has its own string, so a call on another thread does not overwrite the text behind
  // a returned pointer.
  thread_local std::string text;
  text = Platform::systemErrorMessage(Platform::lastSystemError());
  return text.c_str();
}
