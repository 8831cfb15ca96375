/*
 * Passes the output's calls on to the RotatingLogFile it owns.
 */
#include "base/vesta/BasicLoggerFile.h"

#include "base/RotatingLogFile.h"

namespace VestaLogging {

// The base class is built before the members, so name() is already valid when the file is created
// from it.
BasicLoggerFile::BasicLoggerFile(const char* fileName, bool rotate, int backups, int maxBytes)
    : BasicLoggerOutput(fileName != nullptr ? fileName : ""),
      file(std::make_unique<RotatingLogFile>(name(), rotate, backups, maxBytes)) {}

BasicLoggerFile::~BasicLoggerFile() = default;

void BasicLoggerFile::write(const char* text) { file->write(text); }

// Called by writeEntry once per message, with the text alone, without stamp or tag.
void BasicLoggerFile::beforeWrite(const char* text) { file->rotateIfNeeded(text); }

bool BasicLoggerFile::isOpen() const { return file->isOpen(); }

void BasicLoggerFile::setRotation(bool rotate, int backups, int maxBytes) {
  file->setRotation(rotate, backups, maxBytes);
}

const std::string& BasicLoggerFile::fileName() const { return file->getFileName(); }

}  // namespace VestaLogging
