#pragma once
// Clips made by the test tree's generator, and a memory file that the MXF
// library reads through its callbacks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "clips/mxf/kovamxf.h"

namespace ClipTests {

struct Span {
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct Manifest {
  std::map<std::string, std::string> values;
  std::vector<uint64_t> cp_offsets;
  std::vector<Span> pictures;
  std::vector<std::vector<Span>> audio;  // [frame][channel]
  uint64_t number(const std::string& key) const;
};

// Runs the generator with a JSON description; returns the clip's bytes.
std::string makeClip(const std::string& json, Manifest* manifest = nullptr);

// A file in memory read through the library's callbacks; a negative
// position counts back from the end.
class MemoryFile {
 public:
  explicit MemoryFile(std::string bytes, bool with_size = false, uint32_t min_io = 0);
  const kovamxf_callbacks_t& callbacks() const { return record; }
  const std::string& bytes() const { return data; }
  uint64_t bytes_read = 0;
  uint64_t reads = 0;

 private:
  static int64_t read(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                      uint64_t size, void* user);
  static int32_t attribs(void* attributes, void* user);
  std::string data;
  kovamxf_callbacks_t record{};
};

// Opens a clip in memory; closes it at the end of the scope.
class OpenClip {
 public:
  OpenClip(const MemoryFile& file, uint32_t flags);
  ~OpenClip();
  OpenClip(const OpenClip&) = delete;
  OpenClip& operator=(const OpenClip&) = delete;
  kovamxf_file_t* get() const { return handle; }
  int32_t status = 0;

 private:
  kovamxf_file_t* handle = nullptr;
};

// The picture bytes of a span read with the file's own callbacks.
std::string readSpan(const std::string& bytes, uint64_t offset, uint64_t size);

// The MD5 of some bytes in lower-case hex.
std::string md5Hex(const std::string& bytes);
// The packet hashes of `ffmpeg -i path -map 0:v -c copy -f framemd5 -`, one
// a video packet, in order.
std::vector<std::string> framemd5Hashes(const std::string& path);

}  // namespace ClipTests
