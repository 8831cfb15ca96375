#include "extractor/OpenExrHeaderCheck.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "base/ByteOrder.h"

namespace {

constexpr uint32_t kMagic = 20000630;
constexpr uint32_t kMultipart = 0x1000;
// The library reads every name with room for its longest form, whatever
// the file's flags say.
constexpr size_t kLongestName = 255;

// Types whose values the library reads at their own length, whatever the
// size field says.
int fixedValueBytes(const std::string& type) {
  static const std::pair<const char*, int> kFixed[] = {
      {"box2i", 16},   {"box2f", 16},  {"chromaticities", 32}, {"compression", 1}, {"deepImageState", 1},
      {"double", 8},   {"envmap", 1},  {"float", 4},           {"int", 4},         {"keycode", 28},
      {"lineOrder", 1}, {"m33f", 36},  {"m33d", 72},           {"m44f", 64},       {"m44d", 128},
      {"rational", 8}, {"tiledesc", 9}, {"timecode", 8},       {"v2i", 8},         {"v2f", 8},
      {"v2d", 16},     {"v3i", 12},    {"v3f", 12},            {"v3d", 24}};
  for (const auto& [name, bytes] : kFixed)
    if (type == name) return bytes;
  return 0;
}

// Lines of pixels the library decodes together, by compression code.
int linesPerBlock(int compression) {
  static const int kLines[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
  return compression >= 0 && compression < int(std::size(kLines)) ? kLines[compression] : 1;
}

// Above this, one block's line or tile buffers are larger than any picture
// this reader is meant for, and a header of a few hundred bytes could make
// the library take gigabytes before it reads a pixel.
constexpr int64_t kLargestBlockBytes = int64_t(256) << 20;

// What the library sizes its decoding buffers from.
struct BlockShape {
  int64_t width = 0;
  int64_t bytesPerPixel = 0;
  int compression = 0;
  int64_t tileWidth = 0, tileHeight = 0;

  int64_t blockBytes() const {
    if (tileWidth > 0) return tileWidth * tileHeight * bytesPerPixel;
    return width * bytesPerPixel * linesPerBlock(compression);
  }
};

class HeaderWalk {
 public:
  explicit HeaderWalk(const std::string& path) : in(path, std::ios::binary) {
    in.seekg(0, std::ios::end);
    fileSize = in.tellg();
    in.seekg(0);
  }

  void run() {
    uint32_t magic = 0, flags = 0;
    if (!word(magic) || magic != kMagic || !word(flags)) return;
    // A header ends with an empty name; the headers of a multipart file end
    // with an empty header.
    bool headerEmpty = true;
    for (;;) {
      std::string name, type;
      if (!text(name)) return;
      if (name.empty()) {
        checkBlock();
        if ((flags & kMultipart) == 0 || headerEmpty) return;
        headerEmpty = true;
        continue;
      }
      headerEmpty = false;
      uint32_t size = 0;
      if (!text(type) || !word(size) || !value(name, type, int32_t(size))) return;
    }
  }

 private:
  bool word(uint32_t& value) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    value = Kova::loadLittle32(bytes);
    return true;
  }

  // As the library reads a name: up to a zero byte, or cut after one
  // character more than a name may have (the library reads on after it);
  // false when the file ends first.
  bool text(std::string& out) {
    out.clear();
    while (out.size() <= kLongestName) {
      const int c = in.get();
      if (c == std::char_traits<char>::eof()) return false;
      if (c == 0) break;
      out.push_back(char(c));
    }
    return true;
  }

  int64_t left() { return int64_t(fileSize) - int64_t(in.tellg()); }

  void claim(const std::string& name, int64_t bytes) {
    if (bytes >= 0 && bytes <= left()) return;
    throw std::runtime_error("attribute \"" + name + "\" claims " + std::to_string(bytes) + " bytes, the file holds " +
                             std::to_string(left()) + " after it");
  }

  bool skip(int64_t bytes) { return bool(in.seekg(bytes, std::ios::cur)); }

  void checkBlock() {
    const int64_t bytes = shape.blockBytes();
    shape = BlockShape();
    if (bytes > kLargestBlockBytes)
      throw std::runtime_error("one block of pixels would take " + std::to_string(bytes) + " bytes");
  }

  // Notes what the decoding buffers are sized from; the stream stays at the
  // value's start.
  void noteShape(const std::string& name, const std::string& type) {
    const std::streampos start = in.tellg();
    uint32_t a = 0, b = 0, c = 0, d = 0;
    if (name == "dataWindow" && type == "box2i" && word(a) && word(b) && word(c) && word(d))
      shape.width = int64_t(int32_t(c)) - int64_t(int32_t(a)) + 1;
    else if (name == "compression" && type == "compression")
      shape.compression = in.get();
    else if (name == "tiles" && type == "tiledesc" && word(a) && word(b))
      shape.tileWidth = a, shape.tileHeight = b;
    else if (name == "channels" && type == "chlist")
      shape.bytesPerPixel = channelBytes();
    in.clear();
    in.seekg(start);
  }

  // Bytes of one pixel over all channels: UINT and FLOAT take 4, HALF 2.
  int64_t channelBytes() {
    int64_t bytes = 0;
    std::string channel;
    uint32_t pixelType = 0;
    while (text(channel) && !channel.empty() && word(pixelType) && skip(12)) bytes += pixelType == 1 ? 2 : 4;
    return bytes;
  }

  // Checks and passes over one value as the library reads it; false when the
  // file ends inside it.
  bool value(const std::string& name, const std::string& type, int32_t size) {
    claim(name, size);
    noteShape(name, type);
    if (const int fixed = fixedValueBytes(type)) return fixed <= left() && skip(fixed);
    if (type == "chlist") {
      // Channels up to an empty name, each with 16 bytes of description.
      std::string channel;
      while (text(channel) && !channel.empty())
        if (left() < 16 || !skip(16)) return false;
      return bool(in);
    }
    if (type == "preview") {
      uint32_t width = 0, height = 0;
      if (!word(width) || !word(height)) return false;
      const int64_t bytes = int64_t(width) * int64_t(height) * 4;
      claim(name, bytes);
      return skip(bytes);
    }
    if (type == "stringvector") {
      // Strings, each after its length, until the size is reached.
      for (int64_t read = 0; read < size; read += 4) {
        uint32_t length = 0;
        if (!word(length)) return false;
        claim(name, int32_t(length));
        if (!skip(int32_t(length))) return false;
        read += int32_t(length);
      }
      return true;
    }
    return skip(size);
  }

  std::ifstream in;
  std::streamoff fileSize = 0;
  BlockShape shape;
};

}  // namespace

void checkOpenExrHeaderSizes(const std::string& path) {
  HeaderWalk walk(path);
  walk.run();
}
