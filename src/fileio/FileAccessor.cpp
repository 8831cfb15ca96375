/*
 * Passes settings on to the file system if there is one, and falls back to the accessor's own
 * options otherwise.
 */
#include "fileio/FileAccessor.h"

#include "fileio/FileSystem.h"

FileAccessor::~FileAccessor() = default;

void FileAccessor::setIntegerSetting(int value) {
  if (fileSystem != nullptr) fileSystem->setIntegerSetting(value);
}

int FileAccessor::getOption(const char* name) {
  if (fileSystem != nullptr) {
    const int value = fileSystem->getOption(name);
    if (value != 0) return value;
  }
  return options[name];
}
