/*
 * Run-length codes a slice's alpha directly from the source pixels, as differences between
 * successive distinct values. proResSelectAlphaEncoder picks an instance of alphaRoutine whose
 * sample reader suits the pixel format, and proResEncodeSliceAlpha calls it through the picture
 * with the columns that lie inside the image. The routine joins equal samples into runs, across
 * row ends too, and emit writes each finished run as a difference code followed by a run code.
 */
#include "prores/ProResAlphaEncoder.h"

#include <cmath>

#include "prores/ProResBitWriter.h"
#include "prores/ProResByteOrder.h"
#include "prores/ProResEncoderSlice.h"
#include "prores/ProResPixelFormat.h"

namespace {

struct Byte8 {
  static constexpr int kBits = 8;
  static constexpr int kStride = 4;
  static uint32_t read(const uint8_t* pixel, int32_t offset) { return pixel[offset]; }
};

// 'v408' alpha is video range: 16 is transparent and 235 opaque.
struct VideoByte8 {
  static constexpr int kBits = 8;
  static constexpr int kStride = 4;
  static uint32_t read(const uint8_t* pixel, int32_t offset) {
    const int32_t v = pixel[offset];
    if (v <= 16) return 0;
    if (v >= 235) return 255;
    // Rounds (v - 16) * 255 / 219 to nearest in integers: 126 gives 56319 / 438 = 128.
    return uint32_t(((v - 16) * 510 + 219) / 438);
  }
};

struct Little16 {
  static constexpr int kBits = 16;
  static constexpr int kStride = 8;
  static uint32_t read(const uint8_t* pixel, int32_t offset) {
    return proResLittle16(pixel + 2 * offset);
  }
};

struct Big16 {
  static constexpr int kBits = 16;
  static constexpr int kStride = 8;
  static uint32_t read(const uint8_t* pixel, int32_t offset) {
    return proResBig16(pixel + 2 * offset);
  }
};

struct Float16 {
  static constexpr int kBits = 16;
  static constexpr int kStride = 16;
  static uint32_t read(const uint8_t* pixel, int32_t offset) {
    float f;
    __builtin_memcpy(&f, pixel + 4 * offset, sizeof f);
    // NaN would fail both clamp comparisons and make the integer conversion undefined, so it is
    // turned into transparent first.
    if (std::isnan(f)) return 0;
    double scaled = double(f) * 65535.0;
    scaled = scaled < 0 ? 0 : (scaled > 65535 ? 65535 : scaled);
    return uint32_t(scaled + 0.5);
  }
};

template <int Bits>
void emit(ProResBitWriter* writer, int32_t current, int32_t previous, int32_t run) {
  constexpr int32_t shortLimit = Bits == 16 ? 64 : 8;
  constexpr int32_t shortBits = Bits == 16 ? 8 : 5;
  const int32_t d = current - previous;
  const int32_t magnitude = d < 0 ? -d : d;
  uint64_t value;
  int32_t valueBits;
  if (magnitude >= 1 && magnitude <= shortLimit) {
    // A 0 flag, magnitude - 1, then the sign: a 16-bit difference of -3 gives 5 in 8 bits.
    value = uint64_t(((magnitude - 1) << 1) | (d < 0 ? 1 : 0));
    valueBits = shortBits;
  } else {
    // A 1 flag, then the difference modulo 2^Bits: a first 8-bit sample of 255 against -1 differs
    // by 256 and gives 0x100.
    value = (uint64_t(1) << Bits) | (uint32_t(d) & ((1u << Bits) - 1));
    valueBits = Bits + 1;
  }
  uint64_t runCode;
  int32_t runBits;
  if (run == 0) {
    runCode = 1;
    runBits = 1;
  } else if (run < 16) {
    runCode = uint64_t(run);
    runBits = 5;
  } else {
    // Five leading zeros tell this form from the 5-bit one, whose value is never 0; this holds for
    // runs below 2048.
    runCode = uint64_t(run);
    runBits = 16;
  }
  // The longest pair is 17 + 16 = 33 bits, more than a single proResBitWriterPut takes.
  proResBitWriterPutLong(writer, (value << runBits) | runCode, valueBits + runBits);
}

template <class Sample>
int32_t alphaRoutine(const uint8_t* source, int32_t rowBytes, uint8_t* out, int32_t capacity, int32_t columns,
                    int32_t padColumns, int32_t rows, int32_t* opaque, int32_t alphaOffset) {
  constexpr uint32_t maximum = (1u << Sample::kBits) - 1;
  ProResBitWriter writer;
  proResBitWriterInit(&writer, out, capacity);
  if (rows <= 0 || columns <= 0) {
    proResBitWriterFlush(&writer);
    return 0;
  }
  int32_t current = int32_t(Sample::read(source, alphaOffset));
  int32_t previous = -1;
  int32_t run = -1;  // the first sample starts the first run
  uint32_t all = maximum;
  const uint8_t* row = source;
  for (int32_t y = 0; y < rows; ++y, row += rowBytes) {
    const uint8_t* pixel = row;
    for (int32_t x = 0; x < columns; ++x, pixel += Sample::kStride) {
      const int32_t sample = int32_t(Sample::read(pixel, alphaOffset));
      if (sample == current) {
        ++run;
        continue;
      }
      emit<Sample::kBits>(&writer, current, previous, run);
      // Checking one value per run is enough, since the AND keeps all bits set only if every run's
      // value is the maximum.
      all &= uint32_t(current);
      previous = current;
      current = sample;
      run = 0;
    }
    // At a row's end current is that row's last sample, so the padding only lengthens its run.
    run += padColumns;
  }
  emit<Sample::kBits>(&writer, current, previous, run);
  all &= uint32_t(current);
  proResBitWriterFlush(&writer);
  *opaque = all == maximum ? 1 : 0;
  return proResBitWriterBytes(&writer);
}

}  // namespace

ProResAlphaEncoder proResSelectAlphaEncoder(uint8_t encodeAlpha, uint32_t pixelFormat) {
  if (encodeAlpha == 0) return {0, 0, nullptr, 0};
  switch (pixelFormat) {
    case ProResFormat::kArgb:
    case ProResFormat::kR408:
    case ProResFormat::kY408: return {1, 2, alphaRoutine<Byte8>, 0};
    case ProResFormat::kV408: return {1, 2, alphaRoutine<VideoByte8>, 3};
    // Three bytes cover the worst case of 17 + 1 = 18 bits, when no sample repeats; 8-bit alpha
    // needs 9 + 1 = 10 bits, hence two.
    case ProResFormat::kY416: return {2, 3, alphaRoutine<Little16>, 0};
    case ProResFormat::kB64a: return {2, 3, alphaRoutine<Big16>, 0};
    case ProResFormat::kR4fl: return {2, 3, alphaRoutine<Float16>, 0};
    default: return {0, 0, nullptr, 0};
  }
}

void proResEncodeSliceAlpha(ProResEncoderSlice* slice, const ProResEncodeJob* job) {
  const ProResAlphaEncoder* alpha = slice->picture->alpha;
  // Set before the call because the early return and a routine given an empty area leave it
  // untouched.
  slice->alphaOpaque = 1;
  slice->alphaSize = 0;
  if (alpha == nullptr || alpha->alphaType == 0) return;
  const int32_t span = 16 << slice->log2Mbs;
  const int32_t left = job->source->width - 16 * slice->mbX;
  // At the right edge, a 128-sample slice starting at 896 in a picture 1000 wide gets 104 columns
  // and 24 of padding.
  const int32_t columns = span < left ? span : left;
  const int32_t pad = span - columns > 0 ? span - columns : 0;
  slice->alphaSize = alpha->routine(job->rowBase + int64_t(job->bytesPer16) * slice->mbX, job->source->rowBytes,
                                    slice->alphaData, slice->alphaCapacity, columns, pad, job->rows,
                                    &slice->alphaOpaque, alpha->alphaOffset);
}
