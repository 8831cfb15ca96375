/*
 * Gathers a file's content in a zeroed heap buffer and writes it in one go at close, if it was
 * marked complete by then. After open has sized the buffer, the caller borrows one block at a
 * time, fills it through the pointer and releases it; the release extends the length to be
 * written. Failures come back as ErrorValue.
 */
#include "fileio/SafeMemBlockFileAccessor.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <string_view>

#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"

SafeMemBlockFileAccessor::SafeMemBlockFileAccessor() : MemBlockFileAccessor(nullptr) {}

SafeMemBlockFileAccessor::~SafeMemBlockFileAccessor() { close(); }

ErrorValue SafeMemBlockFileAccessor::open(const std::string& newPath, int64_t size, bool, int accessMode, int) {
  if (isOpen) return ErrorValue("Current file must be closed before opening a new one.");
  if (accessMode != 1) return ErrorValue("Only write access is supported for '%s'.", newPath.c_str());
  if (newPath.empty()) return ErrorValue("Empty file name.");
  const boost::filesystem::path folder = boost::filesystem::path(newPath).parent_path();
  boost::system::error_code error;
  if (!folder.empty()) boost::filesystem::create_directories(folder, error);
  if (error) return ErrorValue("Cannot create folder '%s': %s", folder.string().c_str(), error.message().c_str());
  ErrorValue result = reserveBuffer(size);
  if (result.isError) return result;
  path = newPath;
  usedSize = blockSize = 0;
  // Open clears the mark, so setComplete counts only when called between open and close.
  complete = false;
  isOpen = true;
  return ErrorValue();
}

ErrorValue SafeMemBlockFileAccessor::reserveBuffer(int64_t size) {
  if (size < 0) return ErrorValue("Invalid file buffer size %lld.", static_cast<long long>(size));
  // A larger buffer replaces and frees the old one, which would leave the held block's pointer
  // dangling.
  if (blockSize != 0) return ErrorValue("Cannot resize the file buffer while a block is held.");
  if (size <= bufferSize) return ErrorValue();
  uint8_t* fresh = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
  if (!fresh) return ErrorValue("Could not allocate memory for file buffer.");
  buffer.reset(fresh);
  bufferSize = size;
  return ErrorValue();
}

ErrorValue SafeMemBlockFileAccessor::getBlock(uint8_t** block, int64_t offset, int64_t size) {
  *block = nullptr;
  if (!isOpen) return ErrorValue("No open file.");
  if (blockSize != 0) return ErrorValue("Failed to get a file mem block: there is an unreleased block");
  // Comparing size with the remainder avoids overflow in offset + size. With a buffer of 100,
  // offset 90 takes a size of 10 but not 11.
  if (offset < 0 || size <= 0 || offset > bufferSize || size > bufferSize - offset) {
    return ErrorValue("Attempt to overwrite reserved memory bounds (auto-grow not enabled).");
  }
  *block = buffer.get() + offset;
  blockOffset = offset;
  blockSize = size;
  return ErrorValue();
}

ErrorValue SafeMemBlockFileAccessor::releaseBlock() {
  if (blockSize == 0) return ErrorValue("No block to release.");
  // The maximum keeps the length when an earlier part is rewritten: after 4096 bytes, a block of
  // 512 at offset 0 leaves it at 4096.
  usedSize = std::max(usedSize, blockOffset + blockSize);
  blockSize = 0;
  return ErrorValue();
}

ErrorValue SafeMemBlockFileAccessor::close() {
  if (!isOpen) return ErrorValue();
  // Cleared first, so the destructor's close does nothing after an explicit one.
  isOpen = false;
  blockSize = 0;
  ErrorValue result;
  if (complete) {
    result = SafeFileWriter::writeFile(
        path, std::string_view(reinterpret_cast<const char*>(buffer.get()), static_cast<size_t>(usedSize)));
  }
  complete = false;
  buffer.reset();
  bufferSize = 0;
  return result;
}
