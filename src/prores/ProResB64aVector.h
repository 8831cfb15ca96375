#pragma once

// Eight 'b64a' pixels from single-precision R, G, B: rounding by the current
// mode (round to nearest under ProResRoundingScope), clamping to 0..65535,
// big-endian A, R, G, B; or the same values as native-endian R, G, B, or
// R, G, B and an opaque alpha.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

// Rounds, clamps and narrows two four-lane halves to eight 16-bit values.
// interleave: the halves hold even and odd pixels; otherwise pixels 0-3 and 4-7.
inline __m128i proResChannel16(__m128 first, __m128 second, bool interleave) {
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i a = _mm_sub_epi32(_mm_cvtps_epi32(first), bias);
  const __m128i b = _mm_sub_epi32(_mm_cvtps_epi32(second), bias);
  const __m128i packed =
      interleave ? _mm_packs_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b)) : _mm_packs_epi32(a, b);
  return _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000)));
}

inline __m128i proResSwapBytes16(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }

// Writes eight pixels (64 bytes) from eight 16-bit values per channel.
inline void proResStoreB64a8(uint8_t* out, __m128i a, __m128i r, __m128i g, __m128i b) {
  const __m128i arLow = _mm_unpacklo_epi16(a, r);
  const __m128i arHigh = _mm_unpackhi_epi16(a, r);
  const __m128i gbLow = _mm_unpacklo_epi16(g, b);
  const __m128i gbHigh = _mm_unpackhi_epi16(g, b);
  __m128i* to = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(to + 0, proResSwapBytes16(_mm_unpacklo_epi32(arLow, gbLow)));
  _mm_storeu_si128(to + 1, proResSwapBytes16(_mm_unpackhi_epi32(arLow, gbLow)));
  _mm_storeu_si128(to + 2, proResSwapBytes16(_mm_unpacklo_epi32(arHigh, gbHigh)));
  _mm_storeu_si128(to + 3, proResSwapBytes16(_mm_unpackhi_epi32(arHigh, gbHigh)));
}

// Writes eight pixels (48 bytes) of native-endian R, G, B.
inline void proResStoreRgb48x8(uint8_t* out, __m128i r, __m128i g, __m128i b) {
  alignas(16) uint16_t lanes[3][8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), r);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), g);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), b);
  uint16_t pixels[24];
  for (int i = 0; i < 8; ++i) {
    pixels[3 * i] = lanes[0][i];
    pixels[3 * i + 1] = lanes[1][i];
    pixels[3 * i + 2] = lanes[2][i];
  }
  std::memcpy(out, pixels, sizeof pixels);
}

// Writes eight pixels (64 bytes) of native-endian R, G, B and an alpha of 65535.
inline void proResStoreRgba64x8(uint8_t* out, __m128i r, __m128i g, __m128i b) {
  const __m128i a = _mm_set1_epi16(-1);
  const __m128i rgLow = _mm_unpacklo_epi16(r, g);
  const __m128i rgHigh = _mm_unpackhi_epi16(r, g);
  const __m128i baLow = _mm_unpacklo_epi16(b, a);
  const __m128i baHigh = _mm_unpackhi_epi16(b, a);
  __m128i* to = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(to + 0, _mm_unpacklo_epi32(rgLow, baLow));
  _mm_storeu_si128(to + 1, _mm_unpackhi_epi32(rgLow, baLow));
  _mm_storeu_si128(to + 2, _mm_unpacklo_epi32(rgHigh, baHigh));
  _mm_storeu_si128(to + 3, _mm_unpackhi_epi32(rgHigh, baHigh));
}
