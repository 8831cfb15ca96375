#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/FileSystemBgzFile.h"

// Byte 0 picks gzip or bzip2, the rest is the file. Reads through the
// compressed file system end in data or an error, never past the buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string name = "/tmp/lumora-fuzz-" + std::to_string(getpid()) + (data[0] & 1 ? ".bz2" : ".gz");
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);
  FileSystemBgzFile fs;
  if (!fs.fileOpen(name.c_str(), 0, 0777).isError) {
    std::vector<char> buffer(4096);
    int64_t got = 0;
    int64_t total = 0;
    while (total < (1 << 24) && !fs.fileTryRead(buffer.data(), -1, static_cast<int64_t>(buffer.size()), &got).isError) {
      if (got <= 0 || got > static_cast<int64_t>(buffer.size())) __builtin_trap();
      total += got;
    }
    fs.fileSeek(data[0], 0);
    fs.fileClose();
  }
  std::remove(name.c_str());
  return 0;
}
