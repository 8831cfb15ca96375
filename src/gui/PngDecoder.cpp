#include "gui/PngDecoder.h"

#include <png.h>

#include <cstring>

#include "base/ErrorValue.h"

namespace Gui {

namespace {

constexpr size_t kSignatureBytes = 8;
// Length, type and CRC around a chunk's data.
constexpr size_t kChunkFrameBytes = 12;

uint32_t bigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// libpng allocates the length a chunk declares, up to 2 GB, before it reads
// the data and finds the file too short: every chunk up to IEND must fit in
// the bytes there are. Returns the offset of the first chunk that does not,
// or 0.
size_t chunkPastTheEnd(const unsigned char* bytes, size_t count) {
  // What is no PNG at all is libpng's to refuse.
  if (count < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0) return 0;
  size_t at = kSignatureBytes;
  while (count > at && count - at >= kChunkFrameBytes) {
    const uint32_t length = bigEndian32(bytes + at);
    if (length > count - at - kChunkFrameBytes) return at;
    const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
    at += kChunkFrameBytes + length;
    if (end) break;
  }
  return 0;
}

struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->position) png_error(png, "read past the end of the data");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

// Errors jump straight back: a handler that returned would have libpng print
// the message before jumping.
void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// Holds no C++ object with a destructor: libpng's errors longjmp out of it.
bool readWhole(png_structp png, png_infop info, MemoryReader* reader, uint32_t maxSide) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, maxSide, maxSide);
  png_set_read_fn(png, reader, readFromMemory);
  png_set_sig_bytes(png, 0);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND, nullptr);
  return true;
}

}  // namespace

void PngDecoder::decode(const unsigned char* bytes, size_t count, bool keepRowOrder) {
  if (const size_t chunk = chunkPastTheEnd(bytes, count))
    throw ErrorValue("PNG chunk at offset %zu runs past the end of the file (%zu bytes).", chunk, count);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
  if (!png) throw ErrorValue("Error creating png internals.");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw ErrorValue("Allocating memory failed.");
  }
  MemoryReader reader{bytes, count, 0};
  if (!readWhole(png, info, &reader, mMaxSide)) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ErrorValue("Error reading file content.");
  }
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  if (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGB_ALPHA) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ErrorValue("Unsupported color format.");
  }
  const uint64_t rowBytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  mPixels.assign(static_cast<size_t>(static_cast<uint64_t>(height) * rowBytes), 0);
  for (uint32_t i = 0; i < height; ++i) {
    const uint32_t source = keepRowOrder ? height - 1 - i : i;
    std::memcpy(mPixels.data() + static_cast<size_t>((height - 1 - i) * rowBytes), rows[source], rowBytes);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  mWidth = width;
  mHeight = height;
  mColorPlanes = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
}

}  // namespace Gui
