/*
 * Builds DPX files in memory and reads them back through the DPX reader. buildDpx first works out
 * the full size, fills it with zeros and then writes each field at its fixed offset, with put
 * taking care of the byte order. words32, words16 and packed10 make the pixel bytes a layout
 * carries. readLikePlayer takes the reader through its steps in order, and plane turns one channel
 * of the result into a flat list.
 */
#include "support/fileio/DpxTestFiles.h"

#include <cstring>

#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "metadata/MetaDatumMap.h"
#include "tobel/StandardMemAllocator.h"

namespace DpxTestFiles {

namespace {

void put(std::string& file, size_t at, uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    // The value 0x0102 in two bytes is written as 01 02 in big-endian order (shifts 8, 0) and as
    // 02 01 in little-endian order (shifts 0, 8).
    const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    file[at + i] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// The text must fit its field, as its length is not checked; the zeros already in the file end it.
void putText(std::string& file, size_t at, const std::string& text) { file.replace(at, text.size(), text); }

void putElement(std::string& file, int e, uint8_t descriptor, uint8_t bits, uint16_t packing, uint16_t encoding,
                uint32_t offset, uint32_t eol, bool big) {
  // Element descriptions take 72 bytes each from offset 780, so the second one starts at 852.
  const size_t at = 780 + 72 * e;
  file[at + 20] = static_cast<char>(descriptor);
  file[at + 23] = static_cast<char>(bits);
  put(file, at + 24, packing, 2, big);
  put(file, at + 26, encoding, 2, big);
  put(file, at + 28, offset, 4, big);
  put(file, at + 32, eol, 4, big);
}

}  // namespace

std::string buildDpx(const DpxLayout& s) {
  const bool big = s.bigEndian;
  // Pixels that start before 2048 leave no room for the full header; it then ends at 1408, and the
  // time code, user bits and frame rate are not written.
  const size_t headers = s.dataOffset >= 2048 ? 2048 : 1408;
  // Either the user data or the pixels may end last. With no user data and 16 pixel bytes at 8192
  // the size is 8208, which is also where an overlay starts.
  size_t size = std::max<size_t>(headers + s.userData.size(), s.dataOffset + s.pixels.size());
  const uint32_t overlayOffset = static_cast<uint32_t>(size);
  size += s.overlayBits.size();
  std::string file(size, '\0');
  file.replace(0, 4, big ? "SDPX" : "XPDS");
  put(file, 4, s.dataOffset, 4, big);
  putText(file, 8, "V2.0");
  put(file, 16, s.fileSizeField != 0 ? s.fileSizeField : static_cast<uint32_t>(size), 4, big);
  put(file, 32, static_cast<uint32_t>(s.userData.size()), 4, big);
  putText(file, 36, s.fileName);
  putText(file, 160, s.creator);
  putText(file, 260, s.project);
  put(file, 768, s.orientation, 2, big);
  // An overlay makes the count 2, whatever elementCount says.
  put(file, 770, s.overlayBits.empty() ? s.elementCount : 2, 2, big);
  put(file, 772, s.width, 4, big);
  put(file, 776, s.height, 4, big);
  putElement(file, 0, s.descriptor, s.bitSize, s.packing, s.encoding, s.dataOffset, s.eolPadding, big);
  if (!s.overlayBits.empty()) putElement(file, 1, 4, 1, 0, 0, overlayOffset, 0, big);
  if (headers == 2048) {
    put(file, 1920, s.timeCode, 4, big);
    put(file, 1924, s.userBits, 4, big);
    uint32_t rate;
    // Takes the float's bits as an integer, so that put can write them in the file's byte order.
    std::memcpy(&rate, &s.frameRate, 4);
    put(file, 1940, rate, 4, big);
  }
  file.replace(headers, s.userData.size(), s.userData);
  // Written after the user data, so the pixels win where the two overlap.
  file.replace(s.dataOffset, s.pixels.size(), s.pixels);
  file.replace(overlayOffset, s.overlayBits.size(), s.overlayBits);
  return file;
}

std::string words32(const std::vector<uint32_t>& words, bool bigEndian) {
  std::string bytes(words.size() * 4, '\0');
  for (size_t i = 0; i < words.size(); ++i) put(bytes, i * 4, words[i], 4, bigEndian);
  return bytes;
}

std::string words16(const std::vector<uint16_t>& samples, bool bigEndian) {
  std::string bytes(samples.size() * 2, '\0');
  for (size_t i = 0; i < samples.size(); ++i) put(bytes, i * 2, samples[i], 2, bigEndian);
  return bytes;
}

// Samples 1, 2 and 3 give 0x0040200C. Each must be at most 1023, or b and c would run into the
// bits of their neighbor.
uint32_t packed10(uint32_t a, uint32_t b, uint32_t c, uint32_t mask) { return a << 22 | b << 12 | c << 2 | mask; }

ErrorValue readLikePlayer(const std::string& path, Tobel::img<unsigned short>& image, MetaDatumMap& meta,
                          const char* options, int planes) {
  Kova::Trelo::ImgReadOpDpx reader(path);
  ErrorValue result = reader.open();
  if (!result.isError && options != nullptr) result = reader.setLoaderOptions(options);
  if (!result.isError) result = reader.readFile(meta, false);
  if (result.isError) return result;
  const Kova::Trelo::ImageInfo info = reader.getImageInfo(false);
  Kova::Memory::StandardMemAllocator allocator;
  // The size is known only once the header has been read, so an error in the steps before leaves
  // the image untouched.
  image.adjust(planes, info.height, info.width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  result = reader.readImageToImage(meta, image);
  reader.close();
  return result;
}

std::vector<uint16_t> plane(const Tobel::img<unsigned short>& image, int c) {
  std::vector<uint16_t> values;
  // Stops at dx in each line, so padding behind the pixels stays out of the list.
  for (int32_t y = 0; y < image.dy(); ++y)
    for (int32_t x = 0; x < image.dx(); ++x) values.push_back(image[c].line(y)[x]);
  return values;
}

}  // namespace DpxTestFiles
