/*
 * Maps 16-bit planes through a lookup table, with 16-bit or float output. One template does the
 * checks and the pixel loop; the SlowLut16 overloads fix its sample type, and the FastLut16
 * overloads log a warning and then call SlowLut16, so both routes give the same values and return
 * codes.
 */
#include "tobel/kernels/Lut16.h"

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "tobel/matrix.h"
#include "tobel/vec.h"

namespace {

// One entry for each 16-bit value, so a sample can index the table without a range check.
constexpr int32_t kLutLength = 65536;
constexpr int kAltivecId = 1;

template <class U>
int32_t applyLut(const Tobel::matrix<U>& dst, const Tobel::matrix<unsigned short>& src, const Tobel::vec<U>& lut) {
  // Both checks throw and are caught right here, so a mismatch reaches the caller as -1, before
  // the first write.
  try {
    if (lut.length() != kLutLength)
      throw ErrorValue(InternErr, "Lut vector has wrong size=%ld, must be 65536", static_cast<long>(lut.length()));
    const Tobel::AOI& s = src.aoi();
    const Tobel::AOI& d = dst.aoi();
    if (s.dx != d.dx || s.dy != d.dy)
      throw ErrorValue(InternErr, "images differ in size (src=%ldx%ld  dst=%ldx%ld)", static_cast<long>(s.dx),
                       static_cast<long>(s.dy), static_cast<long>(d.dx), static_cast<long>(d.dy));
  } catch (const ErrorValue& e) {
    logError("SlowLut16() failed: %s", e.message.c_str());
    return -1;
  }
  for (int32_t y = 0; y < src.aoi().dy; ++y) {
    const unsigned short* in = src.line(y);
    U* out = dst.line(y);
    for (int32_t x = 0; x < src.aoi().dx; ++x) out[x] = lut[in[x]];
  }
  return 0;
}

}  // namespace

int32_t SlowLut16(const Tobel::matrix<unsigned short>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<unsigned short>& lut) {
  return applyLut(dst, src, lut);
}

int32_t SlowLut16(const Tobel::matrix<float>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<float>& lut) {
  return applyLut(dst, src, lut);
}

int32_t FastLut16(const Tobel::matrix<unsigned short>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<unsigned short>& lut, int libraryId) {
  // The id only chooses the wording of the warning; the work is the same either way.
  if (libraryId == kAltivecId)
    logWarning("FastLut16() __ATIVEC__ not defined: will use SlowLut16.");
  else
    logWarning("FastLut16<U16>: Library is not Altivec, using SlowLut16.");
  return SlowLut16(dst, src, lut);
}

int32_t FastLut16(const Tobel::matrix<float>& dst, const Tobel::matrix<unsigned short>& src,
                  const Tobel::vec<float>& lut) {
  logWarning("FastLut16<U16> for float image : not implemented, using SlowLut16.");
  return SlowLut16(dst, src, lut);
}
