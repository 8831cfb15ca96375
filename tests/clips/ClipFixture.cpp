/*
 * Makes clips by running a Python generator and serves them to the MXF library from memory.
 * makeClip passes the description through a temporary folder, then reads back the clip and a text
 * manifest of frame positions, audio positions and named values. MemoryFile offers such bytes
 * through the library's callbacks, and OpenClip holds the library's handle on them. The callbacks
 * point at the MemoryFile, so it must outlive the OpenClip.
 */
#include "ClipFixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "base/Md5.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace ClipTests {

// Throws when the key is missing, and naming the key makes a typing error in a test easy to find.
// stoull throws as well when the value does not start with a number.
uint64_t Manifest::number(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) throw std::runtime_error("manifest has no " + key);
  return std::stoull(it->second);
}

std::string makeClip(const std::string& json, Manifest* manifest) {
  TestSupport::TemporaryFolder folder("lumora-mxfgen");
  TestSupport::writeFile(folder.file("clip.json"), json);
  std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/clips/mxfgen/mxfgen.py";
  int status = TestSupport::runProgram({TestSupport::pythonInterpreter(), script, folder.file("clip.json"),
                                        folder.file("clip.mxf"), folder.file("clip.txt")});
  if (status != 0) throw std::runtime_error("mxfgen failed for " + json);
  if (manifest) {
    *manifest = Manifest{};
    std::istringstream lines(TestSupport::readFile(folder.file("clip.txt")));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      if (key == "frame") {
        // The frame number is read only to get past it: entries keep the order of their lines.
        uint64_t k = 0, cp = 0;
        Span span;
        words >> k >> cp >> span.offset >> span.size;
        manifest->cp_offsets.push_back(cp);
        manifest->pictures.push_back(span);
      } else if (key == "audio") {
        uint64_t k = 0, c = 0;
        Span span;
        words >> k >> c >> span.offset >> span.size;
        // A line for frame 3 after frames 0 and 1 grows the list to four and leaves frame 2 empty.
        // Channels keep the order of their lines.
        if (manifest->audio.size() <= k) manifest->audio.resize(k + 1);
        manifest->audio[k].push_back(span);
      } else {
        std::string value;
        // Takes the rest of the line after the blanks, so a value may contain spaces. When a key
        // comes twice, the later value wins.
        std::getline(words >> std::ws, value);
        manifest->values[key] = value;
      }
    }
  }
  return TestSupport::readFile(folder.file("clip.mxf"));
}

MemoryFile::MemoryFile(std::string bytes, bool with_size, uint32_t min_io) : data(std::move(bytes)) {
  record.read = &MemoryFile::read;
  // The static callbacks find their object through this address, so the object must stay in place;
  // a copy would still point at the original.
  record.user = this;
  record.min_io = min_io;
  // Otherwise the callback stays null and the library has to manage without knowing the size.
  if (with_size) record.get_attribs = &MemoryFile::attribs;
}

int64_t MemoryFile::read(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                         uint64_t size, void* user) {
  auto* self = static_cast<MemoryFile*>(user);
  int64_t at = position->position;
  // In a file of 1000 bytes, position -16 becomes 984.
  if (position->negative) at += int64_t(self->data.size());
  if (at < 0) {
    errno = EINVAL;
    return -1;
  }
  // At or past the end this is an end of file, not an error.
  if (uint64_t(at) >= self->data.size()) return 0;
  // Reads near the end come up short: 10 bytes asked for at 995 of 1000 give 5.
  uint64_t take = std::min<uint64_t>(size, self->data.size() - uint64_t(at));
  // The offset is a place in the caller's buffer; the place in the file is the position worked out
  // above.
  std::memcpy(buffer->data + offset, self->data.data() + at, take);
  self->bytes_read += take;
  ++self->reads;
  return int64_t(take);
}

int32_t MemoryFile::attribs(void* attributes, void* user) {
  auto* self = static_cast<MemoryFile*>(user);
  uint64_t size = self->data.size();
  std::memcpy(attributes, &size, 8);
  return 0;
}

OpenClip::OpenClip(const MemoryFile& file, uint32_t flags) {
  // A failed open does not throw; callers have to look at status.
  handle = kovamxf_open_read(&file.callbacks(), flags, &status);
}

OpenClip::~OpenClip() { kovamxf_close(handle); }

std::string readSpan(const std::string& bytes, uint64_t offset, uint64_t size) {
  // Subtracting instead of adding offset and size keeps huge values from wrapping round. A span
  // that does not fit gives an empty string, not a shortened one.
  if (offset > bytes.size() || size > bytes.size() - offset) return {};
  return bytes.substr(offset, size);
}

std::string md5Hex(const std::string& bytes) { return Md5::hexDigest(bytes); }

// The packet's hash is the sixth field of a framemd5 line. A first MPEG-2
// packet carries side data (its coded-picture-buffer properties), whose size
// and hash follow as further fields.
std::vector<std::string> framemd5Hashes(const std::string& path) {
  std::string output;
  if (TestSupport::runProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-"},
                              &output) != 0)
    return {};
  std::vector<std::string> hashes;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    // Each round overwrites the field, so the sixth one remains and further fields are ignored.
    for (int i = 0; i < 6; ++i) std::getline(fields, field, ',');
    size_t start = field.find_first_not_of(' ');
    hashes.push_back(start == std::string::npos ? std::string() : field.substr(start));
  }
  return hashes;
}

}  // namespace ClipTests
