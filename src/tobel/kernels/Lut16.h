#pragma once

#include <cstdint>

namespace Tobel {
template <class T>
class matrix;
template <class T>
class vec;
}

// Maps every sample of a 16-bit plane through a table of 65536 entries into a
// destination AOI of the source's size. 0 on success; -1 (logged) with the
// destination untouched for a table of another length or differing sizes.
int32_t SlowLut16(const Tobel::matrix<unsigned short>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<unsigned short>& lut);
int32_t SlowLut16(const Tobel::matrix<float>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<float>& lut);

// The entries that would pick a vector implementation for the library id; no
// vector form exists here, so each logs why at warning level and runs SlowLut16.
int32_t FastLut16(const Tobel::matrix<unsigned short>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<unsigned short>& lut, int libraryId);
int32_t FastLut16(const Tobel::matrix<float>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<float>& lut);
