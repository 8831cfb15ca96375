/*
 * Decodes run-length coded alpha from a bit stream into rows of samples in the number format of
 * the output pixels. proResSelectAlphaDecoder() pairs the coded depth with a converter and returns
 * function pointers, so the decoding loop needs no pixel format tests. decodeAlpha() keeps a
 * running value, adds each coded difference, converts the sum and writes it as a run. fillOpaque()
 * fills the same kind of area with full opacity without reading bits.
 */
#include "prores/ProResAlphaDecoder.h"

#include <cstring>

#include "prores/ProResBitReader.h"
#include "prores/ProResPixelFormat.h"

namespace {

struct To8 {
  using Sample = uint8_t;
  static uint8_t from8(uint32_t v) { return uint8_t(v); }
  // Scales by 255/65535 in fixed point, rounded: 65535 gives 255 and 0x8080 gives 128. The largest
  // sum still fits in 32 bits.
  static uint8_t from16(uint32_t v) { return uint8_t((v * 65281u + (1u << 23)) >> 24); }
};
struct ToV408 {
  using Sample = uint8_t;
  // Maps to the video range 16 to 235: 0 gives 16, and 255 gives 16 + 55972 / 255 = 235.
  static uint8_t from8(uint32_t v) { return uint8_t(16 + (v * 219 + 127) / 255); }
  static uint8_t from16(uint32_t v) { return uint8_t(16 + ((uint64_t(v) * 56065u + (1u << 23)) >> 24)); }
};
struct To16 {
  using Sample = uint16_t;
  // Repeats the byte in both halves, so 0x80 becomes 0x8080 and 255 becomes 65535.
  static uint16_t from8(uint32_t v) { return uint16_t(v * 257); }
  static uint16_t from16(uint32_t v) { return uint16_t(v); }
};
struct ToFloat {
  using Sample = float;
  static float from8(uint32_t v) { return float(v * (1.0 / 255)); }
  static float from16(uint32_t v) { return float(v * (1.0 / 65535)); }
};

// Returns whether every decoded value was the maximum, that is, fully opaque; an empty area counts
// as opaque and reads nothing. The pitch is in bytes, the width in samples.
template <class Output, int Bits>
bool decodeAlpha(ProResBitReader* reader, uint8_t* area, int32_t pitch, int32_t width, int32_t height) {
  using Sample = typename Output::Sample;
  constexpr uint32_t mask = (1u << Bits) - 1;
  constexpr int32_t indexBits = Bits == 16 ? 7 : 4;
  const int64_t total = int64_t(width) * height;
  if (total <= 0) return true;
  // Prediction starts at full opacity, so in 8 bits a first difference of 1 wraps from 255 to 0.
  uint32_t value = mask;
  bool allMaximum = true;
  int64_t written = 0;
  int32_t column = 0;
  uint8_t* row = area;
  auto put = [&](Sample sample, int64_t count) {
    if (count == 1) {
      // Copied bytewise because a row need not be aligned for the sample type.
      std::memcpy(reinterpret_cast<Sample*>(row) + column, &sample, sizeof sample);
      ++written;
      if (++column == width) {
        column = 0;
        row += pitch;
      }
      return;
    }
    while (count > 0) {
      // A run may cross row ends, so it is written in pieces that stop at the width: 10 samples
      // from column 6 of 8 fill 2, then 8.
      const int32_t span = int32_t(count < width - column ? count : width - column);
      Sample* out = reinterpret_cast<Sample*>(row) + column;
      for (int32_t i = 0; i < span; ++i) std::memcpy(out + i, &sample, sizeof sample);
      column += span;
      count -= span;
      written += span;
      if (column == width) {
        column = 0;
        row += pitch;
      }
    }
  };
  // Works on a local copy that is stored back after the loop, leaving the caller's reader just
  // past the last code used.
  ProResBitReader bits = *reader;
  while (written < total) {
    // The difference and the flag after it, from one peek (at most 1 + 16 + 1 bits).
    const uint32_t peek = proResBitReaderPeek(&bits);
    uint32_t difference;
    int32_t used;
    // A leading 1 means the full difference follows in 8 or 16 bits; a leading 0 means a short
    // index of 4 or 7 bits.
    if (peek >> 31) {
      difference = (peek >> (31 - Bits)) & mask;
      used = 1 + Bits;
    } else {
      const uint32_t index = (peek >> (31 - indexBits)) & ((1u << indexBits) - 1);
      // Indexes 0, 1, 2, 3 stand for +1, -1, +2, -2. Negative ones wrap as unsigned, which the
      // mask below turns into a subtraction.
      difference = (index & 1) ? uint32_t(-int32_t((index + 1) / 2)) : index / 2 + 1;
      used = 1 + indexBits;
    }
    const bool single = (peek >> (31 - used)) & 1;
    proResBitReaderSkip(&bits, used + 1);
    value = (value + difference) & mask;
    if (value != mask) allMaximum = false;
    const Sample sample = Bits == 16 ? Output::from16(value) : Output::from8(value);
    int64_t count = 1;
    if (!single) {
      uint32_t repeats = proResBitReaderGet(&bits, 4);
      // Four bits give runs of 2 to 16 samples; a zero there means 11 more bits hold the repeats,
      // for up to 2048.
      if (repeats == 0) repeats = proResBitReaderGet(&bits, 11);
      count = int64_t(repeats) + 1;
    }
    // Keeps a run that is longer than the remaining area from writing past its end.
    if (count > total - written) count = total - written;
    put(sample, count);
  }
  *reader = bits;
  return allMaximum;
}

template <class Output>
void fillOpaque(uint8_t* area, int32_t pitch, int32_t width, int32_t height) {
  using Sample = typename Output::Sample;
  // Full opacity in the output's own scale: 255, 235, 65535 or 1.0.
  const Sample opaque = Output::from8(255);
  for (int32_t y = 0; y < height; ++y) {
    Sample* row = reinterpret_cast<Sample*>(area + int64_t(y) * pitch);
    for (int32_t x = 0; x < width; ++x) std::memcpy(row + x, &opaque, sizeof opaque);
  }
}

template <class Output>
void chooseAlphaKernels(ProResAlphaDecoder* decoder, int32_t bytesPerSample) {
  decoder->bytesPerSample = bytesPerSample;
  // An alpha type other than 1 or 2 leaves both function pointers null, so callers must test the
  // routine before using it.
  if (decoder->alphaType == 1)
    decoder->routine = decodeAlpha<Output, 8>;
  else if (decoder->alphaType == 2)
    decoder->routine = decodeAlpha<Output, 16>;
  if (decoder->routine != nullptr) decoder->fillOpaque = fillOpaque<Output>;
}

}  // namespace

ProResAlphaDecoder proResSelectAlphaDecoder(int32_t alphaType, uint32_t pixelFormat, bool discardAlpha) {
  ProResAlphaDecoder decoder{alphaType, 0, nullptr, nullptr};
  // Discarded alpha gives the same result as a pixel format not listed below: no routines and zero
  // bytes per sample.
  if (discardAlpha) return decoder;
  using namespace ProResFormat;
  switch (pixelFormat) {
    case kArgb:
    case kBgra:
    case kR408:
    case kY408:
      chooseAlphaKernels<To8>(&decoder, 1);
      break;
    case kV408:
      chooseAlphaKernels<ToV408>(&decoder, 1);
      break;
    case kB64a:
    case kY416:
      chooseAlphaKernels<To16>(&decoder, 2);
      break;
    case kR4fl:
      chooseAlphaKernels<ToFloat>(&decoder, 4);
      break;
    default:
      break;
  }
  return decoder;
}
