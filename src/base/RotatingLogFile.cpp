#include "base/RotatingLogFile.h"

#include "base/ErrorValue.h"
#include "base/FileFunctions.h"
#include "base/StringFunctions.h"

#include <cstring>

namespace {

// folder/base001.ext for number 1.
std::string numberedName(const std::string& folder, const std::string& base,
                         const std::string& extension, int number) {
  return formatString("%s/%s%03d%s", folder.c_str(), base.c_str(), number, extension.c_str());
}

}  // namespace

RotatingLogFile::RotatingLogFile(const std::string& fileName, bool rotate, int backups, int maxBytes)
    : fileName(fileName), rotate(rotate), backups(backups), maxBytes(maxBytes) {
  uint64_t existing = 0;
  fileSize(fileName, &existing);
  open();
  size = static_cast<int64_t>(existing);
}

RotatingLogFile::~RotatingLogFile() {
  if (stream != nullptr) std::fclose(stream);
}

void RotatingLogFile::open() {
  stream = std::fopen(fileName.c_str(), "a");
  if (stream == nullptr) {
    // The other outputs keep logging; say once here why this one stays silent.
    std::fprintf(stderr, "Could not open log file '%s': %s\n", fileName.c_str(), errnoText());
  }
}

void RotatingLogFile::write(const char* text) {
  if (stream == nullptr) return;
  size_t length = std::strlen(text);
  std::fwrite(text, 1, length, stream);
  // Flushing once per line keeps every complete line on disk at a quarter of
  // the system calls of flushing every piece.
  if (std::memchr(text, '\n', length) != nullptr) std::fflush(stream);
  size += static_cast<int64_t>(length);
}

void RotatingLogFile::rotateIfNeeded(const char* text) {
  // A file that could not be opened is not rotated: moving the numbered files
  // on every message would push the older logs out one by one.
  if (!rotate || stream == nullptr) return;
  if (static_cast<int64_t>(std::strlen(text)) + size <= maxBytes) return;
  rotateFiles();
}

void RotatingLogFile::setRotation(bool newRotate, int newBackups, int newMaxBytes) {
  rotate = newRotate;
  backups = newBackups;
  maxBytes = newMaxBytes;
}

void RotatingLogFile::rotateFiles() {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;

  size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) {
    fileName.insert(0, "./");
    slash = 1;
  }
  std::string folder = fileName.substr(0, slash);
  std::string rest = fileName.substr(slash + 1);
  size_t dot = rest.rfind('.');
  std::string base = dot == std::string::npos ? rest : rest.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : rest.substr(dot);

  // Failures of removing and moving are left alone: a missing numbered file
  // simply has nothing to move.
  for (int i = backups; i >= 1; --i) {
    std::string name = numberedName(folder, base, extension, i);
    if (i == backups) {
      std::remove(name.c_str());
    } else {
      std::rename(name.c_str(), numberedName(folder, base, extension, i + 1).c_str());
    }
  }
  std::rename(fileName.c_str(), numberedName(folder, base, extension, 1).c_str());

  open();
  if (stream != nullptr) size = 0;
}
