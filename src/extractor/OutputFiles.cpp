#include "extractor/OutputFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"
#include "metadata/MetaDataInterface.h"

namespace {

// Creates path as a new empty file; false only when an entry of that name
// (a link included, never followed) is there already. Any other failure
// leaves the name to the write, which reports it.
bool claimName(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno != EEXIST;
  ::close(fd);
  return true;
}

}  // namespace

bool OutputFiles::writeTextFile(const std::string& path, const std::string& bytes) {
  if (!SafeFileWriter::writeFile(path, bytes, SafeFileWriter::Links::Replace).isError) return true;
  recordFailedOutput(path);
  return false;
}

bool OutputFiles::writeTextOutput(const std::string& path, const std::string& text, const char* kind) {
  if (!writeTextFile(path, text)) {
    reporter.reportMessage(4, std::string("Error while writing (") + kind + "): " + path + "\n");
    return false;
  }
  reporter.reportMessage(2, std::string("Finished (") + kind + "): " + path + "\n");
  return true;
}

std::string OutputFiles::claimUniqueFileName(const std::string& path) {
  if (claimName(path)) return path;
  const std::filesystem::path original(path);
  const std::filesystem::path folder = original.has_parent_path() ? original.parent_path() : ".";
  const std::string stem = original.stem().string();
  const std::string extension = original.extension().string();
  for (unsigned n = 1;; ++n) {
    const std::string candidate = folder.string() + "/" + stem + " copy (" + std::to_string(n) + ")" + extension;
    if (claimName(candidate)) return candidate;
  }
}
