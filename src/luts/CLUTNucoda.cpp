// Nucoda cube files (a 4096-entry shaper, then the lattice, red input index
// fastest) and plain integer tables of 16-bit values, both written only.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <ostream>

#include "luts/AppendFormatted.h"
#include "luts/CLUT.h"
#include "luts/CLUTFrontEnds.h"
#include "luts/CLUTInstances.h"
#include "luts/LutValueCast.h"

namespace {

// Entries in the 1D shaper. The last one has index 4095, hence the divisor 4095.0 where the curve
// is filled.
constexpr int kShaperSize = 4096;

ErrorValue nucodaFailure(const char* text) { return ErrorValue("failed to write nucoda lut: %s", text); }

}  // namespace

template <typename T>
ErrorValue CLUT<T>::write_nucoda(std::string path, C maxValue) {
  return CLUTFrontEnds::writeFile(path, "CLUT::write_nucoda",
                                  [&](std::ostream& out) { return writeNucodaStream(out, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::writeNucodaString(std::string& out, C maxValue) {
  return CLUTFrontEnds::writeString(out, [&](std::ostream& stream) { return writeNucodaStream(stream, maxValue); });
}

// Builds the complete text in memory and hands it to putData in one write. The shaper scales an
// input to a lattice position, and the lattice values follow as fractions of maxValue.
template <typename T>
ErrorValue CLUT<T>::writeNucodaStream(std::ostream& out, C maxValue) {
  // The negated comparison also refuses NaN when C is double, and zero would otherwise become a
  // divisor in unit.
  if (!(maxValue > 0)) return nucodaFailure("maximum value must be above 0");
  std::unique_ptr<double[]> shaper(new (std::nothrow) double[kShaperSize]);
  if (!shaper) {
    return ErrorValue("failed to write nucoda lut: cannot allocate 1D luts of %d entries", kShaperSize);
  }
  // The three channels of the shaper are the same curve.
  for (int n = 0; n < kShaperSize; ++n) {
    // A straight ramp from 0 to m_size: for size 17, entry 2048 becomes about 8.502. Entry 4095
    // would give exactly 17, so it is pulled back to 16.99999 and stays below the size.
    double value = n / 4095.0 * m_size;
    if (value >= m_size) value = m_size - 0.00001;
    // Matters for an empty lattice, where the pull-back above yields -0.00001.
    shaper[n] = std::max(value, 0.0);
  }
  char header[160];
  std::snprintf(header, sizeof header,
                " \nNUCODA_3D_CUBE %d\n\nTITLE \"%s\"\n\nLUT_1D_SIZE %d\nLUT_3D_SIZE %d\n\n", 1, " ",
                kShaperSize, m_size);
  std::string text = header;
  // An estimate that spares regrowth. A lattice line takes 29 characters, since unit keeps each
  // number at one digit before the point.
  text.reserve(text.size() + kShaperSize * 32 + static_cast<size_t>(pointCount()) * 30);
  for (int n = 0; n < kShaperSize; ++n) {
    appendFormatted(text, "%1.6f  %1.6f  %1.6f  \n", shaper[n], shaper[n], shaper[n]);
  }
  // Dividing as double keeps the fraction for integer channels: 512 of 1023 gives 0.500489. Values
  // outside the range are limited to 0 or 1.
  auto unit = [&](C c) { return std::clamp(c / static_cast<double>(maxValue), 0.0, 1.0); };
  // The block stores k fastest but the file wants i fastest, so the loops run in reverse order and
  // m_data cannot be walked straight through. For size 17 the second line written comes from
  // m_rows[17][0].
  for (int k = 0; k < m_size; ++k) {
    for (int j = 0; j < m_size; ++j) {
      for (int i = 0; i < m_size; ++i) {
        const T& point = m_rows[i * m_size + j][k];
        appendFormatted(text, "%1.6f  %1.6f  %1.6f\n", unit(point.r), unit(point.g), unit(point.b));
      }
    }
  }
  text += " \n";
  return CLUTFrontEnds::putData(out, text, "nucoda");
}

template <typename T>
ErrorValue CLUT<T>::writeIntegerTableFile(std::string path, C maxValue) {
  return CLUTFrontEnds::writeFile(path, "CLUT::write_nucoda",
                                  [&](std::ostream& out) { return writeIntegerTableStream(out, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::writeIntegerTableString(std::string& out, C maxValue) {
  return CLUTFrontEnds::writeString(out,
                                    [&](std::ostream& stream) { return writeIntegerTableStream(stream, maxValue); });
}

// Writes the points in storage order, so here the last index runs fastest, unlike in the cube
// file. No header or size is written.
template <typename T>
ErrorValue CLUT<T>::writeIntegerTableStream(std::ostream& out, C maxValue) {
  if (!(maxValue > 0)) return nucodaFailure("maximum value must be above 0");
  const double factor = 65535.0 / static_cast<double>(maxValue);
  // Rounds half up, then limits to 16 bits: with maxValue 1023, 512 gives 32800 and -1 gives 0.
  // Without trunc, the %4.0f below would round a second time and turn 100.3 into 101.
  auto scaled = [&](C c) { return std::clamp(std::trunc(c * factor + 0.5), 0.0, 65535.0); };
  std::string text;
  text.reserve(static_cast<size_t>(pointCount()) * 28 + 2);
  for (int64_t point = 0; point < pointCount(); ++point) {
    const T& value = m_data[point];
    // The width 4 only pads: 7 is printed with three leading spaces, while five-digit values widen
    // their column.
    appendFormatted(text, "    %4.0f    %4.0f    %4.0f \n", scaled(value.r), scaled(value.g), scaled(value.b));
  }
  text += " \n";
  return CLUTFrontEnds::putData(out, text, "nucoda");
}

#define CLUT_INSTANTIATE_NUCODA(T)                                                         \
  template ErrorValue CLUT<T>::write_nucoda(std::string, CLUT<T>::C);                    \
  template ErrorValue CLUT<T>::writeNucodaString(std::string&, CLUT<T>::C);              \
  template ErrorValue CLUT<T>::writeNucodaStream(std::ostream&, CLUT<T>::C);             \
  template ErrorValue CLUT<T>::writeIntegerTableFile(std::string, CLUT<T>::C);           \
  template ErrorValue CLUT<T>::writeIntegerTableString(std::string&, CLUT<T>::C);        \
  template ErrorValue CLUT<T>::writeIntegerTableStream(std::ostream&, CLUT<T>::C);

// The members are defined in this source, so another element type needs its own line here or its
// callers fail to link.
CLUT_INSTANTIATE_NUCODA(RgbTriple<int>)
CLUT_INSTANTIATE_NUCODA(RgbTriple<double>)
