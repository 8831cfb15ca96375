/*
 * Serves file access out of a single memory buffer. Opening sizes the buffer and, in modes 0 and
 * 2, fills it from the file; getBlock then hands out pointers into it, one block at a time, and
 * releaseBlock records how far the contents reach. Closing in modes 1 and 2 writes that many bytes
 * back. Reservation and auto-grow decide how far a block may extend.
 */
#include "fileio/BufferedMemBlockFileAccessor.h"

#include <cstring>

#include "base/ErrorValue.h"
#include "fileio/DirectIoMemDescriptor.h"
#include "fileio/FileSystem.h"
#include "tobel/MemAllocator.h"

BufferedMemBlockFileAccessor::BufferedMemBlockFileAccessor(FileSystem* fileSystem,
                                                           Kova::Memory::MemAllocator& allocator)
    : MemBlockFileAccessor(fileSystem), ErrorObject(0, "BufferedMemBlockFileAccessor"), allocator(allocator.clone()) {}

// The result of this close is dropped, so callers that need to know about a failed write must call
// close themselves.
BufferedMemBlockFileAccessor::~BufferedMemBlockFileAccessor() { close(); }

ErrorValue BufferedMemBlockFileAccessor::makeBuffer(int64_t size) {
  try {
    // Thrown inside the try so that this case and an ErrorValue thrown by the descriptor leave the
    // same way, with no buffer held.
    if (!allocator || size < 0) throw ErrorValue("Could not allocate memory for file buffer (internal mem desc is NULL).");
    buffer = std::make_unique<Tobel::DirectIoMemDescriptor>(static_cast<uint64_t>(size), *allocator, true);
  } catch (const ErrorValue& error) {
    buffer.reset();
    return error;
  }
  return ErrorValue();
}

ErrorValue BufferedMemBlockFileAccessor::open(const std::string& newPath, int64_t size, bool grow, int mode,
                                              int newPermissions) {
  if (isOpen) {
    reportError("open: Cannot open file '%s' because file '%s' is still open.", newPath.c_str(), path.c_str());
    return ErrorValue("Current file must be closed before opening a new one.");
  }
  autoGrow = grow;
  initialSize = size;
  usedSize = reservedSize = blockSize = blockOffset = 0;
  accessMode = mode;
  path = newPath;
  permissions = newPermissions;
  ErrorValue result = reserveBuffer(size);
  if (result.isError) return result;
  // Mode 1 touches no file here; close opens it when there is something to write back.
  if (mode == 0 || mode == 2) {
    if (fileSystem == nullptr) return ErrorValue("No FileSystem.");
    result = fileSystem->fileOpen(path.c_str(), mode, permissions);
    if (result.isError) return result;
    result = fileSystem->fileRead(buffer->data(), 0, size);
    if (result.isError) {
      // isOpen is still false at this point, so a later close would return early and leave the
      // file open.
      fileSystem->fileClose();
      return result.append("Failed to read the file into the file buffer.");
    }
    usedSize = size;
  }
  isOpen = true;
  return ErrorValue();
}

ErrorValue BufferedMemBlockFileAccessor::reserveBuffer(int64_t n) {
  ErrorValue result;
  if (!buffer) result = makeBuffer(n);
  // A buffer that is already large enough is kept and just the reserved size changes, so reserving
  // 100 bytes after 4096 keeps the same memory.
  if (!result.isError && n >= 0 && buffer->capacity() >= static_cast<uint64_t>(n)) {
    reservedSize = n;
    return result;
  }
  if (!result.isError) {
    // The old buffer goes before the new one is made, so both are not held at once; its contents
    // are not carried over.
    buffer.reset();
    reservedSize = 0;
    result = makeBuffer(n);
    if (!result.isError) reservedSize = n;
  }
  if (result.isError) {
    reportError("reserveBuffer: %s.", result.message.c_str());
    result.append("Could not allocate memory for file buffer.");
  }
  return result;
}

void BufferedMemBlockFileAccessor::handOut(uint8_t** block, int64_t offset, int64_t size) {
  *block = buffer->data() + offset;
  blockOffset = offset;
  blockSize = size;
}

void BufferedMemBlockFileAccessor::clearBlock(uint8_t** block) {
  *block = nullptr;
  blockSize = blockOffset = 0;
}

ErrorValue BufferedMemBlockFileAccessor::getBlock(uint8_t** block, int64_t offset, int64_t size) {
  if (!isOpen) {
    clearBlock(block);
    return ErrorValue("No open file.");
  }
  // A block of size 0 does not count as outstanding, since the size itself is the marker.
  if (blockSize != 0) return ErrorValue("Failed to get a file mem block: there is an unreleased block");
  if (!buffer) {
    *block = nullptr;
    return ErrorValue("No file buffer available.");
  }
  // Keeps the end within a quarter of the int64_t range, so neither offset + size nor the doubling
  // below can overflow. The offset is tested for a negative value before it is subtracted.
  if (offset < 0 || size < 0 || size > INT64_MAX / 4 - offset) {
    clearBlock(block);
    return ErrorValue("Attempt to overwrite reserved memory bounds (auto-grow not enabled).");
  }
  const int64_t end = offset + size;
  if (buffer->capacity() >= static_cast<uint64_t>(end)) {
    // Without auto-grow the reservation is the limit, even where an earlier, larger reservation
    // left more capacity.
    if (!autoGrow && reservedSize < end) {
      clearBlock(block);
      return ErrorValue("Attempt to overwrite reserved memory bounds (auto-grow not enabled).");
    }
    handOut(block, offset, size);
    return ErrorValue();
  }
  if (!autoGrow) {
    clearBlock(block);
    return ErrorValue("Attempt to overwrite reserved memory bounds (auto-grow not enabled).");
  }
  // Growing moves the data, so pointers from earlier blocks become invalid. A block ending at 3000
  // beyond the capacity leads to a 6000-byte buffer, which spares the next blocks another copy.
  std::unique_ptr<Tobel::DirectIoMemDescriptor> old = std::move(buffer);
  ErrorValue grown = makeBuffer(2 * end);
  if (grown.isError) {
    buffer = std::move(old);
    clearBlock(block);
    reservedSize = 0;
    return grown.append("Could not allocate memory for file buffer");
  }
  std::memcpy(buffer->data(), old->data(), static_cast<size_t>(usedSize));
  reservedSize = 2 * end;
  handOut(block, offset, size);
  return ErrorValue();
}

ErrorValue BufferedMemBlockFileAccessor::releaseBlock() {
  // Keeps the furthest end, so blocks may be released in any offset order: after one ending at
  // 500, one ending at 200 leaves usedSize at 500.
  if (blockOffset + blockSize > usedSize) usedSize = blockOffset + blockSize;
  blockSize = blockOffset = 0;
  return ErrorValue();
}

ErrorValue BufferedMemBlockFileAccessor::close() {
  if (!isOpen) return ErrorValue();
  // Cleared first, so that a repeated close, or the one in the destructor, does not write again.
  isOpen = false;
  ErrorValue result;
  if (fileSystem == nullptr) return ErrorValue("No FileSystem.");
  if (buffer && (accessMode == 1 || accessMode == 2)) {
    // In mode 2 the file has been open since open read it, so only mode 1 opens it here.
    if (accessMode == 1) result = fileSystem->fileOpen(path.c_str(), 1, permissions);
    if (!result.isError && usedSize > 0) result = fileSystem->fileWrite(buffer->data(), 0, usedSize);
    result.append("Writing buffer back to file failed.");
  }
  fileSystem->fileClose();
  if (result.isError) reportError("close: %s.", result.message.c_str());
  return result;
}
