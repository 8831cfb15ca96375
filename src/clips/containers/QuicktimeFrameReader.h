#pragma once
// The player's access to a QuickTime ProRes movie: open it by path (once),
// ask its size, frame count, codec, rate, start timecode and metadata reader,
// and decode frame n into 16-bit ARGB ('b64a', 8 bytes a pixel) or into a
// pixel buffer of the caller's. A handle belongs to one thread at a time.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

class QuicktimeUtil;
struct ProResPixelBuffer;

namespace quicktime {

// Code 0 for a general failure, 4 when a movie cannot be loaded.
class Error : public std::runtime_error {
 public:
  Error(int32_t code, const std::string& message) : std::runtime_error(message), errorCode(code) {}
  int32_t code() const { return errorCode; }

 private:
  int32_t errorCode;
};

struct Reader;
using MovieHandle = Reader*;

MovieHandle Open(const char* path);
void Close(MovieHandle movie);
// 1 "apch", 2 "apcn", 3 "apcs", 4 "apco", 0 for "ap4h" and any other codec.
int32_t GetCodec(MovieHandle movie);
uint32_t GetWidth(MovieHandle movie);
uint32_t GetHeight(MovieHandle movie);
// Width x 8: the row size of a decoded frame.
uint32_t GetRowBytes(MovieHandle movie);
uint32_t GetFrameCount(MovieHandle movie);
// Numerator and denominator; the NTSC rates exactly (24000/1001, ...).
std::pair<int32_t, int32_t> GetFrameRate(MovieHandle movie);
uint32_t GetStartTimecode(MovieHandle movie);
// The reader of the movie's keys and timecodes, over the file and moov the
// handle opened.
QuicktimeUtil& GetMetadataReader(MovieHandle movie);
// Reads frame n's compressed bytes into the handle, where the next decode of
// frame n takes them without reading them again; their span, valid until the
// next read.
std::span<const uint8_t> ReadFrame(MovieHandle movie, uint32_t frame);
// Decodes frame n into a destination of height x width x 8 bytes; the
// decoder's status, not negative on success.
int32_t DecodeFrame(MovieHandle movie, uint32_t frame, void* destination);
// Decodes frame n into a destination of any of the decoder's formats, as it
// is: its rows must have room for whole 16-pixel blocks. The decoder's
// status, not negative on success.
int32_t DecodeFrameInto(MovieHandle movie, uint32_t frame, const ProResPixelBuffer& destination);
[[noreturn]] void ToTiff(MovieHandle movie);

}  // namespace quicktime
