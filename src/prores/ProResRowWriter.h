#pragma once

// How a kernel writes one finished output row of a macroblock: the general
// kernels accept any alignment, the aligned ones use 16-byte stores; the
// streaming forms bypass the cache.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "prores/ProResByteOrder.h"

enum class ProResRowWrite { kPlain, kPlainAligned, kStream4, kStream16 };

// Writes bytes (a multiple of 16) from a 16-byte aligned row to dst.
template <ProResRowWrite Mode>
inline void proResWriteRow(uint8_t* dst, const uint8_t* row, int32_t bytes) {
  if constexpr (Mode == ProResRowWrite::kPlain) {
    std::memcpy(dst, row, size_t(bytes));
  } else if constexpr (Mode == ProResRowWrite::kPlainAligned) {
    for (int32_t i = 0; i < bytes; i += 16)
      _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_load_si128(reinterpret_cast<const __m128i*>(row + i)));
  } else if constexpr (Mode == ProResRowWrite::kStream4) {
    for (int32_t i = 0; i < bytes; i += 4) {
      int word;
      std::memcpy(&word, row + i, 4);
      _mm_stream_si32(reinterpret_cast<int*>(dst + i), word);
    }
  } else {
    for (int32_t i = 0; i < bytes; i += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), _mm_load_si128(reinterpret_cast<const __m128i*>(row + i)));
  }
}

// A decoded 13-bit sample on the 'v216' scale: 64 x the 10-bit code with
// three fraction bits.
inline uint32_t proResV216Sample(int32_t s) { return uint32_t((s < -4096 ? -4096 : (s > 4095 ? 4095 : s)) * 8 + 32768); }

// Eight decoded samples of a 16-byte aligned block row.
inline __m128i proResLoad8(const int16_t* samples) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(samples));
}

// The same for eight samples at once: the clamped sample times 8 wraps into
// the signed range, and flipping its top bit adds 32768.
inline __m128i proResV216Samples8(__m128i s) {
  const __m128i clamped = _mm_min_epi16(_mm_max_epi16(s, _mm_set1_epi16(-4096)), _mm_set1_epi16(4095));
  return _mm_xor_si128(_mm_slli_epi16(clamped, 3), _mm_set1_epi16(int16_t(0x8000)));
}
