#include "prores/ProResRgb444Kernels.h"

#include "prores/ProResRgbPackers.h"

namespace {

// Alpha source of the 'b64a' pairs: opaque, or the decoded 16-bit values.
struct OpaqueAlpha {
  static uint32_t at(const uint8_t*, int32_t) { return 65535; }
};
struct DecodedAlpha16 {
  static uint32_t at(const uint8_t* row, int32_t x) {
    uint16_t value;
    std::memcpy(&value, row + 2 * x, 2);
    return value;
  }
};

template <class Pack, class Alpha, ProResRowWrite Mode>
void store444(uint8_t* dst, const int16_t* src, int32_t dstRowBytes, int32_t rows, const uint8_t* alpha,
              int32_t alphaRowBytes, int32_t matrix) {
  ProResRoundingScope rounding;
  const ProResRgbCoefficients k = proResRgbCoefficients(matrix, Pack::kFullScale, 8);
  alignas(16) uint8_t row[16 * Pack::kBytes];
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t inRow = 8 * (y & 7);
    const uint8_t* alphaRow = alpha != nullptr ? alpha + int64_t(y) * alphaRowBytes : nullptr;
    for (int32_t x = 0; x < 16; ++x) {
      const int32_t right = x >> 3;
      const int32_t lower = y >> 3;
      const int32_t at = inRow + (x & 7);
      const int32_t quadrant = 2 * right + lower;
      const int16_t sY = src[64 * (2 * lower + right) + at];
      const int16_t sCb = src[64 * (4 + 2 * quadrant) + at];
      const int16_t sCr = src[64 * (5 + 2 * quadrant) + at];
      Pack::put(row + x * Pack::kBytes, proResConvertSample(k, sY, sCb, sCr, Pack::kFullScale),
                Alpha::at(alphaRow, x));
    }
    proResWriteRow<Mode>(dst + int64_t(y) * dstRowBytes, row, 16 * Pack::kBytes);
  }
}

template <class Pack, class Alpha>
constexpr ProResKernelPair streamingPair() {
  return ProResKernelPair{store444<Pack, Alpha, ProResRowWrite::kStream4>,
                          store444<Pack, Alpha, ProResRowWrite::kStream16>};
}

}  // namespace

const ProResKernelPair proResStore444ToB64a = streamingPair<ProResPackB64a, OpaqueAlpha>();
const ProResKernelPair proResStore444ToB64aAlpha = streamingPair<ProResPackB64a, DecodedAlpha16>();
const ProResKernelPair proResStore444ToR10k = streamingPair<ProResPackR10k, OpaqueAlpha>();
const ProResKernelPair proResStore444ToR210 = streamingPair<ProResPackR210, OpaqueAlpha>();
const ProResKernelPair proResStore444ToN302 = streamingPair<ProResPackN302, OpaqueAlpha>();
