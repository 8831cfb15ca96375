/*
 * Creates test movies by running the Python generator, moves whole files in and out of byte
 * strings, and finds or builds the big-endian atoms that QuickTime files consist of.
 */
#include "QtTestSupport.h"

#include "support/ExternalProgram.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace QtTests {

std::string makeCameraMovie(const std::string& path, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/clips/qtgen/make_camera_movie.py", path};
  arguments.insert(arguments.end(), options.begin(), options.end());
  // Throws so that a test does not go on with an absent or stale movie.
  if (TestSupport::runProgram(arguments) != 0) throw std::runtime_error("the movie generator failed");
  return path;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeWhole(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The caller must make sure that at + n lies within bytes. 00 00 01 00 gives 256.
static uint64_t be(const std::string& bytes, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

std::vector<char> moovOf(const std::string& bytes) {
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint64_t size = be(bytes, at, 4);
    // A size of 1 means that the real size is the 64-bit number after the type.
    if (size == 1) size = be(bytes, at + 8, 8);
    if (bytes.compare(at + 4, 4, "moov") == 0) return std::vector<char>(bytes.begin() + at, bytes.begin() + at + size);
    // A size below the 8-byte header, such as 0, would not lead to a next atom, so the walk ends.
    if (size < 8) break;
    at += size;
  }
  return {};
}

std::string be32(uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  return out;
}

std::string atom(const std::string& type, const std::string& body) {
  // The size field counts its own header: a 12-byte body gives 20.
  return be32(static_cast<uint32_t>(8 + body.size())) + type + body;
}

}  // namespace QtTests
