#include "base/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "base/ErrorValue.h"
#include "base/FreeName.h"
#include "base/WriterTemporaries.h"

namespace {

// Large enough that a report of many rows goes to the file in few writes.
constexpr size_t kSafeWriterBufferBytes = 256 * 1024;

std::string systemMessage(int error) { return std::system_category().message(error); }

// The file a path finally names: a symbolic link is followed so that saving
// through it replaces the file it points to, not the link.
std::string resolveLinks(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

constexpr std::string_view kTemporaryPrefix = ".lumora-";
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Creates a new file beside target with a name no other writer uses; its
// permission bits follow the umask like any new file's.
int createTemporary(const std::string& target, std::string& temporary) {
  const std::string folder = folderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "/" + WriterTemporaries::nextName(kTemporaryPrefix, kTemporarySuffix);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporaries that dead writers left in the folder.
void removeStaleTemporaries(const std::string& folder) {
  WriterTemporaries::removeStale(folder, kTemporaryPrefix, kTemporarySuffix, WriterTemporaries::Kind::File);
}

}  // namespace

// Hands every byte straight to the C stream, which does the buffering, and
// remembers the first failure for commit.
class SafeFileWriter::StreamBuffer : public std::streambuf {
 public:
  explicit StreamBuffer(SafeFileWriter& owner) : mOwner(owner) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    mOwner.write(std::string_view(data, static_cast<size_t>(count)));
    return mOwner.mWriteError == 0 ? count : 0;
  }

 private:
  SafeFileWriter& mOwner;
};

SafeFileWriter::SafeFileWriter(std::string path, Links links) : mPath(std::move(path)), mLinks(links) {}

SafeFileWriter::SafeFileWriter(Names names) : mPath(names(0)), mLinks(Links::Replace), mNames(std::move(names)) {}

SafeFileWriter::~SafeFileWriter() { discard(); }

ErrorValue SafeFileWriter::writeFile(const std::string& path, std::string_view data, Links links) {
  SafeFileWriter writer(path, links);
  ErrorValue result = writer.open();
  if (result.isError) return result;
  writer.write(data);
  return writer.commit();
}

ErrorValue SafeFileWriter::open() {
  if (mFile != nullptr) return {};
  const bool follow = mLinks == Links::Follow;
  mTarget = follow ? resolveLinks(mPath) : mPath;
  mTemporary.clear();
  mWriteError = 0;
  struct stat old {};
  const bool exists = (follow ? ::stat(mTarget.c_str(), &old) : ::lstat(mTarget.c_str(), &old)) == 0;
  const bool link = exists && S_ISLNK(old.st_mode);
  const bool regular = exists && S_ISREG(old.st_mode);
  // A new file leaves what its first name holds alone, unless a device or a
  // pipe there takes the bytes as below.
  const bool leftAlone = mNames && !(exists && (S_ISCHR(old.st_mode) || S_ISFIFO(old.st_mode)));
  // A rename needs no right to the old file itself: a file the user may not
  // write is refused as writing it in place would be.
  if (exists && !link && !leftAlone && ::access(mTarget.c_str(), W_OK) != 0) return failure("Cannot write", errno);
  int fd = -1;
  if (exists && !regular && !link && !leftAlone) {
    // Devices and pipes cannot be replaced by a rename: they take the bytes
    // directly, and commit still reports any failure. A pipe no program
    // reads is refused at once instead of waiting for a reader for ever;
    // once open, the writes wait as usual.
    fd = ::open(mTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else {
    fd = createTemporary(mTarget, mTemporary);
    if (fd < 0) mTemporary.clear();
    // Best effort: a file system without permission bits refuses, and the
    // content matters more than the bits.
    if (fd >= 0 && regular && !leftAlone) (void)fchmod(fd, old.st_mode & 07777);
  }
  if (fd < 0) return failure("Cannot create", errno);
  mFile = fdopen(fd, "wb");
  if (mFile == nullptr) {
    const int error = errno;
    ::close(fd);
    discard();
    return failure("Cannot create", error);
  }
  if (!mFileBuffer) mFileBuffer = std::make_unique_for_overwrite<char[]>(kSafeWriterBufferBytes);
  std::setvbuf(mFile, mFileBuffer.get(), _IOFBF, kSafeWriterBufferBytes);
  return {};
}

std::ostream& SafeFileWriter::stream() {
  if (!mStream) {
    mBuffer = std::make_unique<StreamBuffer>(*this);
    mStream = std::make_unique<std::ostream>(mBuffer.get());
  }
  return *mStream;
}

void SafeFileWriter::write(std::string_view data) {
  if (mWriteError != 0 || data.empty()) return;
  if (mFile == nullptr) {
    mWriteError = EBADF;
  } else if (std::fwrite(data.data(), 1, data.size(), mFile) != data.size()) {
    mWriteError = errno != 0 ? errno : EIO;
  }
}

ErrorValue SafeFileWriter::commit() {
  if (mFile == nullptr) return failure("Cannot write", mWriteError != 0 ? mWriteError : EBADF);
  const bool inPlace = mTemporary.empty();
  int error = mWriteError;
  if (error == 0 && std::ferror(mFile) != 0) error = EIO;
  if (error == 0 && std::fflush(mFile) != 0) error = errno;
  if (error == 0 && !inPlace && fsync(fileno(mFile)) != 0) error = errno;
  const int closed = std::fclose(mFile);
  const int closeError = errno;
  mFile = nullptr;
  if (error == 0 && closed != 0) error = closeError;
  if (error == 0 && !inPlace) {
    const int moved = mNames ? takeFreeName() : std::rename(mTemporary.c_str(), mTarget.c_str()) == 0 ? 0 : errno;
    if (moved != 0) {
      discard();
      return failure(mNames ? "Cannot create" : "Cannot replace", moved);
    }
  }
  if (error != 0) {
    discard();
    return failure("Cannot write", error);
  }
  mTemporary.clear();
  if (!inPlace) removeStaleTemporaries(folderOf(mTarget));
  return {};
}

int SafeFileWriter::takeFreeName() {
  std::string taken;
  const int error = moveToFreeName(mTemporary, mNames, taken);
  if (error == 0) mPath = taken;
  return error;
}

ErrorValue SafeFileWriter::failure(const char* what, int error) {
  return ErrorValue("%s \"%s\": %s", what, mPath.c_str(), systemMessage(error).c_str());
}

void SafeFileWriter::discard() {
  if (mFile != nullptr) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  if (!mTemporary.empty()) {
    ::unlink(mTemporary.c_str());
    mTemporary.clear();
  }
}
