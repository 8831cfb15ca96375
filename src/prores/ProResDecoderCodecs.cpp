/*
 * Answers questions about pixel formats and codec codes by arithmetic and comparison alone, with
 * no shared state. Row sizes follow the macroblock padding that the frame decoder asks of a
 * destination. Frame sizes start from a base chosen by pixel count, which is then scaled by a
 * ratio for the codec.
 */
#include "prores/ProResDecoder.h"
#include "prores/ProResPixelFormat.h"

using namespace ProResFormat;

int32_t proResBytesPerRow(int32_t width, uint32_t pixelFormat, int32_t downscale) {
  // Whole groups of 48 pixels in 128 bytes: a width of 1920 gives 40 groups, 5120 bytes. The
  // downscale is not applied here.
  if (pixelFormat == kV210) return ((width + 47) / 48) * 128;
  const int32_t divisor = downscale == 2 ? 2 : 1;
  // The width is padded to whole macroblocks before it is halved, so 1910 gives 1920 and then 960
  // pixels.
  const int32_t pixels = ((width + 15) & ~15) / divisor;
  return (proResBytesPerPixel(pixelFormat) * pixels + 15) & ~15;
}

bool proResIsCodec422(uint32_t code) {
  return code == proResFourCC("apch") || code == proResFourCC("apcn") || code == proResFourCC("apco") ||
         code == proResFourCC("apcs");
}

bool proResIsCodec444(uint32_t code) { return code == proResFourCC("ap4h") || code == proResFourCC("ap4x"); }

bool proResIsCodec4444(uint32_t code) { return proResIsCodec444(code); }

bool proResIsCodec(uint32_t code) { return proResIsCodec422(code) || proResIsCodec444(code); }

void proResCodecPair(uint32_t code, int32_t* first, int32_t* second) {
  // These defaults stand for 'ap4x' and for any unknown code.
  int32_t a = 1;
  int32_t b = 0;
  if (code == proResFourCC("ap4h") || code == proResFourCC("apch")) {
    b = 1;
  } else if (code == proResFourCC("apcn")) {
    a = b = 2;
  } else if (code == proResFourCC("apcs")) {
    a = b = 3;
  } else if (code == proResFourCC("apco")) {
    a = 8;
    b = 4;
  }
  if (first != nullptr) *first = a;
  if (second != nullptr) *second = b;
}

namespace {

int32_t baseFrameSize(int32_t pixelCount) {
  struct Step {
    int32_t pixels;
    int32_t size;
  };
  // Must stay in ascending order, since the first step that is large enough wins: 1280x720 is
  // 921600 pixels and takes 516096.
  static constexpr Step steps[] = {{349920, 294912},  {414720, 344064},   {691200, 442368},  {921600, 516096},
                                   {1555200, 884736}, {2073600, 1032192}, {2359296, 1179648}};
  for (const Step& step : steps)
    if (pixelCount <= step.pixels) return step.size;
  return pixelCount / 2;
}

}  // namespace

int64_t proResCodecFrameSize(uint32_t code, int32_t pixelCount, uint32_t sourceFormat) {
  const int32_t base = baseFrameSize(pixelCount);
  // For the 4:4:4 codecs, the four formats listed here select the smaller ratio, 3/2 instead of
  // 9/4 for 'ap4x' and 1 instead of 3/2 for 'ap4h'.
  const bool source444 = proResIsCodec444(code) && sourceFormat != k2vuy && sourceFormat != kV210 &&
                         sourceFormat != kV216 && sourceFormat != kYuvs;
  int32_t numerator = 1;
  int32_t denominator = 1;
  if (code == proResFourCC("ap4x")) {
    numerator = source444 ? 9 : 3;
    denominator = source444 ? 4 : 2;
  } else if (code == proResFourCC("apcn")) {
    numerator = 2;
    denominator = 3;
  } else if (code == proResFourCC("apco")) {
    numerator = 13;
    denominator = 63;
  } else if (code == proResFourCC("apcs")) {
    numerator = 13;
    denominator = 28;
  } else if (code == proResFourCC("ap4h") && source444) {
    numerator = 3;
    denominator = 2;
  }
  const int32_t size = int32_t(uint32_t(base) * uint32_t(numerator)) / denominator;
  // Rounds down to a multiple of 4096. For 'apco' at 720x486, 294912 * 13 / 63 is 60854, which
  // becomes 57344.
  return size & ~4095;
}
