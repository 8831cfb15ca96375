#include "clips/containers/QuicktimeFrameReader.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/ProfileScope.h"
#include "clips/quicktime/NuqQtPlaybackMovie.h"
#include "prores/ProResDecoder.h"

namespace quicktime {

struct Reader {
  Nuq::NuqQtPlaybackMovie movie;
  Nuq::NuqMovieInfo info{};
  ProResDecoderHandle decoder = nullptr;
  std::unique_ptr<uint8_t[]> frame;
  uint32_t capacity = 0;
  // The frame whose bytes frame holds (-1: none) and their size.
  int64_t readIndex = -1;
  uint32_t readSize = 0;
  // The decoder writes whole 16-pixel blocks: a picture whose width is no
  // multiple of 16 is decoded here and its rows copied to the caller.
  std::vector<uint8_t> padded;

  ~Reader() {
    if (decoder) proResCloseDecoder(decoder);
  }
};

namespace {

constexpr int32_t kGeneralError = 0;
constexpr int32_t kLoadError = 4;
constexpr uint32_t kB64a = 0x62363461;
constexpr uint32_t kBytesPerPixel = 8;

int32_t decodeInto(Reader& movie, uint32_t size, uint8_t* destination) {
  const int32_t width = int32_t(movie.info.width), height = int32_t(movie.info.height);
  const int32_t rowBytes = width * int32_t(kBytesPerPixel);
  if (width % 16 == 0) {
    ProResPixelBuffer pixels{destination, rowBytes, kB64a, width, height};
    return proResDecodeFrame(movie.decoder, movie.frame.get(), int32_t(size), &pixels, 0, 0);
  }
  const int32_t paddedRow = proResBytesPerRow(width, kB64a, 0);
  movie.padded.resize(size_t(paddedRow) * size_t(height));
  ProResPixelBuffer pixels{movie.padded.data(), paddedRow, kB64a, width, height};
  int32_t status = proResDecodeFrame(movie.decoder, movie.frame.get(), int32_t(size), &pixels, 0, 0);
  if (status < 0) return status;
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(destination + size_t(y) * size_t(rowBytes), movie.padded.data() + size_t(y) * size_t(paddedRow),
                size_t(rowBytes));
  return status;
}

// The sample table's size of a frame is refused before anything is allocated
// for it when no file could hold it: the decoder takes at most 2^31 - 1 bytes,
// and no frame is larger than its movie file.
void checkFrameSize(const Reader& movie, uint32_t frame, uint32_t size) {
  if (size <= uint32_t(std::numeric_limits<int32_t>::max()) && size <= movie.info.fileSize) return;
  throw Error(kGeneralError, "Frame " + std::to_string(frame) + " has an impossible size of " + std::to_string(size) +
                                 " bytes in a file of " + std::to_string(movie.info.fileSize) + " bytes");
}

// The decoder and its workers start with the first decoded frame: a movie
// opened for what it says of itself starts no threads. The movie's colour
// label serves frames whose own header names no matrix.
void openDecoder(Reader& movie) {
  if (movie.decoder) return;
  movie.decoder = proResOpenDecoder(0, nullptr);
  if (!movie.decoder) throw Error(kGeneralError, "Couldn't open ProRes Decoder");
  proResSetContainerMatrix(movie.decoder, movie.info.matrixCoefficients);
}

// Returns the frame's size; a frame read last is not read again.
uint32_t readCompressedFrame(Reader& movie, uint32_t frame) {
  if (movie.readIndex == int64_t(frame)) return movie.readSize;
  movie.readIndex = -1;
  const uint32_t size = movie.movie.getFrameSize(frame);
  checkFrameSize(movie, frame, size);
  if (movie.capacity < size) {
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]);
    if (!grown) throw Error(kGeneralError, "Out of memory");
    movie.frame = std::move(grown);
    movie.capacity = size;
  }
  ProfileScope scope;
  profileScopeBegin(scope, 0xFFAAAA88, "ReadFrame");
  int read = movie.frame ? movie.movie.readFrame(frame, movie.frame.get()) : -1;
  profileScopeEnd(scope);
  if (read != 0) throw Error(kGeneralError, "Invalid frame");
  movie.readIndex = frame;
  movie.readSize = size;
  return size;
}

uint32_t readFrameToDecode(Reader& movie, uint32_t frame) {
  openDecoder(movie);
  const uint32_t size = readCompressedFrame(movie, frame);
  ProfileScope scope;
  profileMark(scope, 0xFF8888AA, "DecodeFrame");
  return size;
}

}  // namespace

MovieHandle Open(const char* path) {
  auto reader = std::make_unique<Reader>();
  if (reader->movie.load(path) != 0) {
    const std::string& reason = reader->movie.getFailureReason();
    throw Error(kLoadError, std::string("Failed to load file at path ") + path + ": " +
                                (reason.empty() ? std::string("not a camera QuickTime movie") : reason));
  }
  reader->info = reader->movie.getInfo();
  return reader.release();
}

void Close(MovieHandle movie) { delete movie; }

int32_t GetCodec(MovieHandle movie) {
  static const char* const codes[] = {"apch", "apcn", "apcs", "apco"};
  for (int32_t i = 0; i < 4; ++i)
    if (std::memcmp(movie->info.codec, codes[i], 4) == 0) return i + 1;
  return 0;
}

uint32_t GetWidth(MovieHandle movie) { return movie->info.width; }
uint32_t GetHeight(MovieHandle movie) { return movie->info.height; }
uint32_t GetRowBytes(MovieHandle movie) { return movie->info.width * kBytesPerPixel; }
uint32_t GetFrameCount(MovieHandle movie) { return movie->info.frameCount; }

std::pair<int32_t, int32_t> GetFrameRate(MovieHandle movie) {
  int32_t rate1000 = movie->info.frameRate1000;
  switch (rate1000) {
    case 23976: return {24000, 1001};
    case 29970: return {30000, 1001};
    case 47952: return {48000, 1001};
    case 59940: return {60000, 1001};
    default: break;
  }
  if (rate1000 % 1000 == 0) return {rate1000 / 1000, 1};
  return {rate1000, 1000};
}

uint32_t GetStartTimecode(MovieHandle movie) { return uint32_t(movie->info.sourceIn); }

QuicktimeUtil& GetMetadataReader(MovieHandle movie) { return movie->movie.metadataReader(); }

std::span<const uint8_t> ReadFrame(MovieHandle movie, uint32_t frame) {
  const uint32_t size = readCompressedFrame(*movie, frame);
  return {movie->frame.get(), size};
}

int32_t DecodeFrame(MovieHandle movie, uint32_t frame, void* destination) {
  const uint32_t size = readFrameToDecode(*movie, frame);
  return decodeInto(*movie, size, static_cast<uint8_t*>(destination));
}

int32_t DecodeFrameInto(MovieHandle movie, uint32_t frame, const ProResPixelBuffer& destination) {
  const uint32_t size = readFrameToDecode(*movie, frame);
  return proResDecodeFrame(movie->decoder, movie->frame.get(), int32_t(size), &destination, 0, 0);
}

void ToTiff(MovieHandle) { throw Error(kGeneralError, "Not implemented (ToTiff)"); }

}  // namespace quicktime
