#include "fileio/SingleReadFileAccessor.h"

#include <cstring>

#include "base/ErrorValue.h"
#include "fileio/DirectIoMemDescriptor.h"
#include "fileio/FileSystem.h"
#include "tobel/MemAllocator.h"

SingleReadFileAccessor::SingleReadFileAccessor(FileSystem* fileSystem, Kova::Memory::MemAllocator& allocator)
    : FileAccessor(fileSystem), allocator(allocator.clone()) {}

SingleReadFileAccessor::~SingleReadFileAccessor() { close(); }

ErrorValue SingleReadFileAccessor::open(const char* name, int accessMode, int permissions) {
  if (fileSystem == nullptr) return ErrorValue("No FileSystem.");
  ErrorValue result = fileSystem->fileOpen(name, accessMode, permissions);
  if (result.isError) return result;
  int64_t fileSize = 0;
  result = fileSystem->fileGetFileSize(name == nullptr ? std::string() : std::string(name), &fileSize);
  if (!result.isError && fileSize > kMaxFileSize)
    result = ErrorValue("File '%s' has %lld bytes; files of 2 GiB or more cannot be read.", name,
                        static_cast<long long>(fileSize));
  if (!result.isError) {
    try {
      data = nullptr;
      size = 0;
      position = 0;
      // A buffer large enough for this file is used again.
      if (!buffer || buffer->capacity() < static_cast<uint64_t>(fileSize)) {
        buffer.reset();
        if (!allocator) throw ErrorValue("Could not allocate memory for file buffer (internal mem desc is NULL).");
        buffer = std::make_unique<Tobel::DirectIoMemDescriptor>(static_cast<uint64_t>(fileSize), *allocator, false);
      }
      data = buffer->data();
      size = fileSize;
      result = fileSystem->fileRead(data, 0, size);
    } catch (const ErrorValue& error) {
      result = error;
    }
  }
  fileSystem->fileClose();
  return result;
}

ErrorValue SingleReadFileAccessor::seek(int64_t offset, int origin) {
  int64_t target = position;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = position + offset; break;
    case 2: target = size - offset; break;
    default: return ErrorValue();
  }
  if (target < 0 || target > size) return ErrorValue("Illegal seek offset.");
  position = target;
  return ErrorValue();
}

ErrorValue SingleReadFileAccessor::read(void* target, int64_t offset, int64_t n) {
  if (offset != -1) {
    ErrorValue sought = seek(offset, 0);
    if (sought.isError) return sought;
  }
  if (n < 0 || n > size - position) return ErrorValue("Read over end of file.");
  if (n > 0) std::memcpy(target, data + position, static_cast<size_t>(n));
  position += n;
  return ErrorValue();
}

ErrorValue SingleReadFileAccessor::tryRead(void* target, int64_t offset, int64_t n, int64_t* count) {
  ErrorValue result = read(target, offset, n);
  if (result.isError) return result.set("SingleReadFileAccessor::tryRead failed.");
  if (count != nullptr) *count = n;
  return result;
}

ErrorValue SingleReadFileAccessor::read(void* target, int64_t n) { return read(target, -1, n); }

ErrorValue SingleReadFileAccessor::tryRead(void* target, int64_t n, int64_t* count) {
  return tryRead(target, -1, n, count);
}

ErrorValue SingleReadFileAccessor::close() {
  buffer.reset();
  size = 0;
  data = nullptr;
  position = 0;
  return fileSystem == nullptr ? ErrorValue() : fileSystem->closeUrl();
}
