/*
 * Connects a rotating log file to the logger's output interface. writeEntry calls beforeWrite
 * ahead of the pieces of a line, so rotation falls between lines.
 */
#include "base/BasicLoggerFile.h"

#include "base/Folders.h"
#include "base/RotatingLogFile.h"

namespace {

// Only a leading '~' is replaced, so "~/a.log" becomes the home folder followed by "/a.log". Null
// gives an empty name.
std::string expandHome(const char* fileName) {
  std::string name = fileName != nullptr ? fileName : "";
  if (!name.empty() && name[0] == '~') name.replace(0, 1, homeDirectory());
  return name;
}

}  // namespace

// The output's name keeps the '~' as given; only the file gets the expanded path.
BasicLoggerFile::BasicLoggerFile(const char* fileName, bool rotate, int backups, int maxBytes)
    : BasicLoggerOutput(fileName != nullptr ? fileName : ""),
      file(std::make_unique<RotatingLogFile>(expandHome(fileName), rotate, backups, maxBytes)) {}

// Defined here because unique_ptr needs the complete RotatingLogFile to delete it.
BasicLoggerFile::~BasicLoggerFile() = default;

void BasicLoggerFile::write(const char* text) { file->write(text); }

void BasicLoggerFile::beforeWrite(const char* text) { file->rotateIfNeeded(text); }

bool BasicLoggerFile::isOpen() const { return file->isOpen(); }

void BasicLoggerFile::setRotation(bool rotate, int backups, int maxBytes) {
  file->setRotation(rotate, backups, maxBytes);
}

const std::string& BasicLoggerFile::fileName() const { return file->getFileName(); }
