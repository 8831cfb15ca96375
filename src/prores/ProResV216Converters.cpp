/*
 * Turns rows of 'v216' groups (Cb, Y'0, Cr, Y'1, 16 bits each) into packed RGB pixels. One row
 * routine stands behind the public converters: its Pack argument sets the pixel layout and full
 * scale, its Alpha argument the source of the alpha. For three of the layouts it first takes eight
 * pixels at a time and leaves the end of the row to a loop over pixel pairs; for the others that
 * loop does the whole row. Even pixels use the chroma of their own group, odd ones the mean with
 * the next group. The selector at the end maps a pixel format to its converter.
 */
#include "prores/ProResV216Converters.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <type_traits>

#include "prores/ProResB64aVector.h"
#include "prores/ProResPixelFormat.h"
#include "prores/ProResRgbPackers.h"

namespace {

// The alpha sources share one interface, so the pixel loop needs no branch for them. This one
// never reads its row argument, which is null when kBytes is 0.
struct NoAlpha {
  static constexpr int32_t kBytes = 0;
  static uint32_t at(const uint8_t*, int32_t, uint32_t opaque) { return opaque; }
};
struct Alpha8 {
  static constexpr int32_t kBytes = 1;
  static uint32_t at(const uint8_t* row, int32_t x, uint32_t) { return row[x]; }
};
struct Alpha16 {
  static constexpr int32_t kBytes = 2;
  static uint32_t at(const uint8_t* row, int32_t x, uint32_t) {
    uint16_t value;
    // The copy takes the two bytes in the machine's own order and works at odd addresses too.
    std::memcpy(&value, row + 2 * x, 2);
    return value;
  }
};

// Joins the bytes low first, at any alignment, and subtracts before converting. The difference is
// below 2^24 in size, so float holds it exactly.
inline float centred(const uint8_t* p, int32_t origin) {
  return float(int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8)) - origin);
}

// Four 'v216' groups, each less its origins, as four vectors: Cb, Y'0, Cr, Y'1.
inline void loadGroups(const uint8_t* groups, __m128& cb, __m128& y0, __m128& cr, __m128& y1) {
  // Interleaving with zero widens the samples as unsigned values. Sign extension would turn a
  // chroma of 40000 negative instead of giving 40000 - 32768 = 7232.
  const __m128i zero = _mm_setzero_si128();
  const __m128i origin = _mm_setr_epi32(32768, 4096, 32768, 4096);
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups + 16));
  cb = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_unpacklo_epi16(first, zero), origin));
  y0 = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_unpackhi_epi16(first, zero), origin));
  cr = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_unpacklo_epi16(second, zero), origin));
  y1 = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_unpackhi_epi16(second, zero), origin));
  // Up to here each vector holds one whole group. The transpose gathers like samples, so lane i of
  // every result belongs to group i.
  _MM_TRANSPOSE4_PS(cb, y0, cr, y1);
}

// Eight pixels from four groups and the group after them, in the packer's
// layout: the same single-precision steps as the pixel-pair loop below, four
// pairs at once.
template <class Pack, class Alpha>
void convertEight(const uint8_t* groups, const uint8_t* alphaRow, uint8_t* out, const ProResRgbCoefficients& k) {
  __m128 cb, y0, cr, y1, nextCb, nextY0, nextCr, nextY1;
  loadGroups(groups, cb, y0, cr, y1);
  // The same load one group later puts the right-hand neighbour of each group in the same lane.
  // Groups 0 to 4 are read in all, so 40 bytes must be readable.
  loadGroups(groups + 8, nextCb, nextY0, nextCr, nextY1);
  const __m128 sb = _mm_add_ps(cb, nextCb);
  const __m128 sr = _mm_add_ps(cr, nextCr);
  const __m128 luma0 = _mm_mul_ps(_mm_set1_ps(k.kY), y0);
  const __m128 luma1 = _mm_mul_ps(_mm_set1_ps(k.kY), y1);
  const __m128 kR = _mm_set1_ps(k.kR);
  const __m128 kB = _mm_set1_ps(k.kB);
  const __m128 kGr = _mm_set1_ps(k.kGr);
  const __m128 kGb = _mm_set1_ps(k.kGb);
  // Half the coefficient times the sum of two chroma samples equals the full coefficient times
  // their mean: for 100 and 300, kR / 2 x 400 is kR x 200.
  const __m128 halfR = _mm_set1_ps(k.kR / 2);
  const __m128 halfB = _mm_set1_ps(k.kB / 2);
  const __m128 halfGr = _mm_set1_ps(k.kGr / 2);
  const __m128 halfGb = _mm_set1_ps(k.kGb / 2);
  const __m128i r =
      proResChannel16(_mm_add_ps(luma0, _mm_mul_ps(kR, cr)), _mm_add_ps(luma1, _mm_mul_ps(halfR, sr)), true);
  // The two chroma products are added to each other before the luma. Float addition depends on its
  // grouping, so a change here must be made in the pair loop too, or the two paths may round
  // differently within one row.
  const __m128i g =
      proResChannel16(_mm_add_ps(luma0, _mm_add_ps(_mm_mul_ps(kGr, cr), _mm_mul_ps(kGb, cb))),
                      _mm_add_ps(luma1, _mm_add_ps(_mm_mul_ps(halfGr, sr), _mm_mul_ps(halfGb, sb))), true);
  const __m128i b =
      proResChannel16(_mm_add_ps(luma0, _mm_mul_ps(kB, cb)), _mm_add_ps(luma1, _mm_mul_ps(halfB, sb)), true);
  if constexpr (std::is_same_v<Pack, ProResPackRgb48>) {
    proResStoreRgb48x8(out, r, g, b);
  } else if constexpr (std::is_same_v<Pack, ProResPackRgba64>) {
    proResStoreRgba64x8(out, r, g, b);
  } else {
    // All bits set is 65535 in every lane, used unless the alpha source has two bytes per sample.
    __m128i a = _mm_set1_epi16(-1);
    if constexpr (Alpha::kBytes == 2) a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaRow));
    proResStoreB64a8(out, a, r, g, b);
  }
}

// Width counts pixels, so a source row needs (width + 1) / 2 groups. Alpha may be null when the
// Alpha argument is NoAlpha.
template <class Pack, class Alpha>
void convertRows(const uint8_t* intermediate, int32_t intermediatePitch, const uint8_t* alpha, int32_t alphaPitch,
                 uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t rows, int32_t matrix) {
  if (width < 1) return;
  // Lives until the function returns, so both the eight-pixel and the pair loop run inside it.
  ProResRoundingScope rounding;
  const ProResRgbCoefficients k = proResRgbCoefficients(matrix, Pack::kFullScale, 64);
  const float halfR = k.kR / 2;
  const float halfB = k.kB / 2;
  const float halfGr = k.kGr / 2;
  const float halfGb = k.kGb / 2;
  constexpr int32_t F = Pack::kFullScale;
  const uint32_t opaque = uint32_t(F);
  for (int32_t y = 0; y < rows; ++y) {
    // The product is formed in 64 bits, so large pitches do not overflow and negative ones step
    // upwards.
    const uint8_t* row = intermediate + int64_t(y) * intermediatePitch;
    const uint8_t* alphaRow = Alpha::kBytes != 0 ? alpha + int64_t(y) * alphaPitch : nullptr;
    uint8_t* out = destination + int64_t(y) * destinationRowBytes;
    int32_t x = 0;
    // The bound needs pixel x + 8, the first of the fifth group. Width 11 takes one pass and
    // leaves pixels 8 to 10 to the pair loop; width 8 takes none. The offset of 2 * x into the
    // alpha row fits 16-bit alpha only, so a layout with 8-bit alpha must not enter this branch.
    if constexpr (std::is_same_v<Pack, ProResPackB64a> || std::is_same_v<Pack, ProResPackRgb48> ||
                  std::is_same_v<Pack, ProResPackRgba64>) {
      // Eight pixels at a time while every pair has a group after it.
      for (; x + 9 <= width; x += 8)
        convertEight<Pack, Alpha>(row + 4 * x, alphaRow != nullptr ? alphaRow + 2 * x : nullptr,
                                  out + int64_t(x) * Pack::kBytes, k);
    }
    // Continues from the x the eight-pixel loop reached, which is a multiple of 8 and so starts a
    // group.
    for (; x < width; x += 2) {
      const int32_t n = width - x;
      const uint8_t* group = row + 4 * x;
      // At the right edge the last chroma is repeated.
      const uint8_t* following = n >= 3 ? group + 8 : group;
      const float cb = centred(group, 32768);
      const float cr = centred(group + 4, 32768);
      // With one or two pixels left, following is the group itself: the sum is twice its chroma,
      // and the half coefficients give the odd pixel the same chroma as the even one.
      const float sb = cb + centred(following, 32768);
      const float sr = cr + centred(following + 4, 32768);
      const float y0 = k.kY * centred(group + 2, 4096);
      const float y1 = k.kY * centred(group + 6, 4096);
      const ProResRgb even{proResRoundClamp(y0 + k.kR * cr, F), proResRoundClamp(y0 + (k.kGr * cr + k.kGb * cb), F),
                           proResRoundClamp(y0 + k.kB * cb, F)};
      Pack::put(out + int64_t(x) * Pack::kBytes, even, Alpha::at(alphaRow, x, opaque));
      // An odd width ends on an even pixel, and writing its partner would go past the last pixel
      // of the row.
      if (n >= 2) {
        const ProResRgb odd{proResRoundClamp(y1 + halfR * sr, F), proResRoundClamp(y1 + (halfGr * sr + halfGb * sb), F),
                            proResRoundClamp(y1 + halfB * sb, F)};
        Pack::put(out + int64_t(x + 1) * Pack::kBytes, odd, Alpha::at(alphaRow, x + 1, opaque));
      }
    }
  }
}

}  // namespace

// Gives each template instance a plain function with the signature of ProResRowConverter, so that
// its address can be returned by the selector.
#define PRORES_DEFINE_CONVERTER(name, Pack, Alpha)                                                                 \
  void name(const uint8_t* intermediate, int32_t intermediatePitch, const uint8_t* alpha, int32_t alphaPitch,      \
            uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t rows, int32_t matrix) {      \
    convertRows<Pack, Alpha>(intermediate, intermediatePitch, alpha, alphaPitch, destination, destinationRowBytes, \
                             width, rows, matrix);                                                                 \
  }

PRORES_DEFINE_CONVERTER(proResConvertV216ToB64a, ProResPackB64a, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToB64aAlpha, ProResPackB64a, Alpha16)
PRORES_DEFINE_CONVERTER(proResConvertV216ToRgb48, ProResPackRgb48, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToRgba64, ProResPackRgba64, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToArgb, ProResPackArgb, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToArgbAlpha, ProResPackArgb, Alpha8)
PRORES_DEFINE_CONVERTER(proResConvertV216ToBgra, ProResPackBgra, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToBgraAlpha, ProResPackBgra, Alpha8)
PRORES_DEFINE_CONVERTER(proResConvertV216ToR10k, ProResPackR10k, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToR210, ProResPackR210, NoAlpha)
PRORES_DEFINE_CONVERTER(proResConvertV216ToN302, ProResPackN302, NoAlpha)

#undef PRORES_DEFINE_CONVERTER

ProResRowConverter proResSelectV216Converter(uint32_t pixelFormat, bool alphaPresent) {
  using namespace ProResFormat;
  // Formats without an alpha variant ignore alphaPresent and get the converter that fills in
  // opaque, where the layout has alpha at all.
  switch (pixelFormat) {
    case kB64a:
      return alphaPresent ? proResConvertV216ToB64aAlpha : proResConvertV216ToB64a;
    case kRgb48:
      return proResConvertV216ToRgb48;
    case kRgba64:
      return proResConvertV216ToRgba64;
    case kArgb:
      return alphaPresent ? proResConvertV216ToArgbAlpha : proResConvertV216ToArgb;
    case kBgra:
      return alphaPresent ? proResConvertV216ToBgraAlpha : proResConvertV216ToBgra;
    case kR10k:
      return proResConvertV216ToR10k;
    case kR210:
      return proResConvertV216ToR210;
    case kN302:
      return proResConvertV216ToN302;
    default:
      return nullptr;
  }
}
