#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// The fuzz input as a read-only C stream, closed at the end of the scope.
class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : bytes(data, data + size) {
    if (!bytes.empty()) file = fmemopen(bytes.data(), bytes.size(), "rb");
  }
  ~MemoryFile() {
    if (file != nullptr) std::fclose(file);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::FILE* get() const { return file; }

 private:
  std::vector<uint8_t> bytes;
  std::FILE* file = nullptr;
};
