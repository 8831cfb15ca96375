// Lustre mesh files: a header line "Mesh e b" (N = 2^e + 1) or "Mesh N:n b",
// then N^3 red, green, blue triples with the blue input index running fastest.
// Written as plain ("3DMESH") and hardware ("3DMESHHW") mesh files.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "base/StringFunctions.h"
#include "luts/CLUT.h"
#include "luts/CLUTFrontEnds.h"
#include "luts/CLUTInstances.h"
#include "luts/LutStreamText.h"
#include "luts/LutTextScanner.h"
#include "luts/LutValueCast.h"

namespace {

// Room for 254 characters and the terminating zero: longer lines are failed reads.
constexpr int kLineBuffer = 255;

bool isListedSize(int n) {
  static const int sizes[] = {2, 4, 6, 8, 10, 12, 16, 17, 33, 41, 65, 129, 257, 513};
  for (int size : sizes) {
    if (n == size) return true;
  }
  return false;
}

// A decimal integer after optional white space and sign, up to the first
// non-digit; no digits read as 0. Values beyond 32 bits are limited.
int readHeaderInt(const char*& p) {
  char* end = nullptr;
  long long value = std::strtoll(p, &end, 10);
  p = end;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

bool isBlankOrComment(const char* line) {
  while (LutTextScanner::isSpace(*line)) ++line;
  return *line == '\0' || *line == '#';
}

// Size check of both writers: the exponent of N - 1, or 0 for the sizes
// written in the "N:" form. -1 when N cannot be written.
int meshExponent(int n) {
  if (n == 12 || n == 2) return 0;
  if (n < 3) return -1;
  const int e = static_cast<int>(std::log(n - 1.0) / std::log(2.0) + 0.0001);
  if (e < 1 || e > 30 || (1 << e) != n - 1) return -1;
  return e;
}

void appendMeshHeader(std::string& text, int n, int exponent, int bits) {
  char line[64];
  if (exponent == 0) {
    std::snprintf(line, sizeof line, "Mesh N:%d %d\n", n, bits);
  } else {
    std::snprintf(line, sizeof line, "Mesh %d %d\n", exponent, bits);
  }
  text += line;
}

void appendInt(std::string& text, long long value, char separator) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end);
  text.push_back(separator);
}

// The input grid some mesh writers put before the data: N ascending integers
// starting at 0. It holds no lattice values.
bool isInputGridLine(const char* line, int n) {
  if (n == 3) return false;
  LutTextScanner scan(line);
  double previous = -1.0;
  for (int index = 0; index < n; ++index) {
    double value = 0.0;
    if (!scan.nextDouble(value) || value <= previous || (index == 0 && value != 0.0)) return false;
    previous = value;
  }
  scan.skipSpace();
  return scan.atEnd();
}

// Whether text after the first data line has room for count more triples:
// each takes at least three digits and three separators, the last one two.
bool canHoldTriples(std::string_view text, int64_t count) {
  return count <= 0 || static_cast<int64_t>(text.size()) >= 6 * count - 1;
}

// Reads up to points triples, the first from the first data line (the rest of
// that line is ignored) and the others from scan, and hands each to store.
// Returns how many were read.
template <typename Store>
int64_t readTriples(const char* firstLine, LutTextScanner& scan, int64_t points, Store store) {
  LutTextScanner first(firstLine);
  for (int64_t point = 0; point < points; ++point) {
    LutTextScanner& source = point == 0 ? first : scan;
    double rgb[3];
    if (!source.nextDouble(rgb[0]) || !source.nextDouble(rgb[1]) || !source.nextDouble(rgb[2])) return point;
    store(rgb[0], rgb[1], rgb[2]);
  }
  return points;
}

// Whether a line of what follows the lattice starts with a value: keyword
// lines ("LUT8", "gamma 1.0") and comments may follow a mesh, values may not.
bool holdsValues(const LutTextScanner& scan, std::string_view rest) {
  std::string_view after = rest.substr(static_cast<size_t>(scan.position() - rest.data()));
  while (!after.empty()) {
    const size_t end = after.find('\n');
    LutTextScanner line(after.substr(0, end));
    if (line.atNumber()) return true;
    after = end == std::string_view::npos ? std::string_view() : after.substr(end + 1);
  }
  return false;
}

}  // namespace

template <typename T>
ErrorValue CLUT<T>::readLustreFile(std::string path, C maxValue, int largestMesh) {
  return CLUTFrontEnds::readFile(path, false, LutFileLimits::largestLustreFile(largestMesh), "Lustre mesh",
                                 [&](std::istream& in) { return read_lustre(in, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::readLustreString(const std::string& text, C maxValue) {
  return CLUTFrontEnds::readString(text, [&](std::istream& in) { return read_lustre(in, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::read_lustre(std::istream& in, C maxValue) {
  auto fail = [this](const std::string& text) {
    zeroPoints();
    return ErrorValue("failed to read lustre lut: %s", text.c_str());
  };
  char line[kLineBuffer];
  int lineNumber = 0;
  const char* mesh = nullptr;
  while (mesh == nullptr) {
    ++lineNumber;
    if (!in.getline(line, kLineBuffer)) {
      if (lineNumber == 1) return fail("failed to read file or file is empty");
      return fail(formatString("failed to read header (keyword 'Mesh' not found up to line %d)", lineNumber));
    }
    mesh = std::strstr(line, "Mesh");
  }

  const char* p = mesh + 4;
  while (LutTextScanner::isSpace(*p)) ++p;
  int n = 0;
  if (p[0] == 'N' && p[1] == ':') {
    p += 2;
    n = readHeaderInt(p);
  } else {
    const unsigned exponent = static_cast<unsigned>(readHeaderInt(p)) & 31u;
    n = static_cast<int>((1u << exponent) + 1u);
  }
  if (n < 1) return fail(formatString("invalid lut size in line %d (%s)", lineNumber, line));
  const int bits = readHeaderInt(p);
  m_bits = bits;
  if (!isListedSize(n)) return fail(formatString("N must be 1,12,17,33,41,65,129,257 or 513 %d", n));
  // The scale divides by 2^b - 1; a value without a scale is taken as it is.
  if (maxValue != 0 && (bits < 1 || bits > 30))
    return fail(formatString("invalid bit depth %d in line %d", bits, lineNumber));

  do {
    if (!in.getline(line, kLineBuffer)) return fail("failed to read data");
  } while (isBlankOrComment(line) || isInputGridLine(line, n));

  const double scale = maxValue == 0 ? 1.0 : static_cast<double>(maxValue) / (std::ldexp(1.0, bits) - 1.0);
  std::string storage;
  const std::string_view rest = remainingText(in, storage);
  const int64_t points = static_cast<int64_t>(n) * n * n;
  auto shortData = [&](int64_t read) {
    return fail(formatString("failed to read data: %lld of %lld points", static_cast<long long>(read),
                             static_cast<long long>(points)));
  };
  // The header alone must not make the reader claim up to gigabytes: the
  // lattice is allocated only for a text long enough to hold all its points.
  LutTextScanner scan(rest);
  if (!canHoldTriples(rest, points - 1)) {
    return shortData(readTriples(line, scan, points, [](double, double, double) {}));
  }

  resize(n);
  int i = 0, j = 0, k = 0;
  const int64_t read = readTriples(line, scan, points, [&](double r, double g, double b) {
    T& value = m_rows[i * n + j][k];
    value.r = lutValueCast<C>(r * scale);
    value.g = lutValueCast<C>(g * scale);
    value.b = lutValueCast<C>(b * scale);
    if (++k == n) {
      k = 0;
      if (++j == n) {
        j = 0;
        ++i;
      }
    }
  });
  if (read < points) return shortData(read);
  if (holdsValues(scan, rest)) {
    return fail(formatString("values after the %lld points of the mesh", static_cast<long long>(points)));
  }
  return ErrorValue();
}

template <typename T>
ErrorValue CLUT<T>::writeToFile(std::string path, int unused, C unusedValue) {
  return CLUTFrontEnds::writeFile(path, "CLUT::writeToFile",
                                  [&](std::ostream& out) { return writeToStream(out, unused, unusedValue); });
}

template <typename T>
ErrorValue CLUT<T>::writeToString(std::string& out, int unused, C unusedValue) {
  return CLUTFrontEnds::writeString(out,
                                    [&](std::ostream& stream) { return writeToStream(stream, unused, unusedValue); });
}

namespace {

ErrorValue sizeError(int n) {
  return ErrorValue("failed to write lustre lut: CLUT size %d is not 2^N as required by lustre", n);
}

}  // namespace

template <typename T>
ErrorValue CLUT<T>::writeToStream(std::ostream& out, int, C) {
  const int exponent = meshExponent(m_size);
  if (exponent < 0) return sizeError(m_size);
  std::string text = "3DMESH\n";
  appendMeshHeader(text, m_size, exponent, m_bits);
  text += " \n";
  text.reserve(text.size() + static_cast<size_t>(pointCount()) * 18);
  for (int64_t point = 0; point < pointCount(); ++point) {
    const T& value = m_data[point];
    appendInt(text, lutValueCast<long long>(value.r), ' ');
    appendInt(text, lutValueCast<long long>(value.g), ' ');
    appendInt(text, lutValueCast<long long>(value.b), '\n');
  }
  text += " \n";
  return CLUTFrontEnds::putData(out, text, "lustre");
}

template <typename T>
ErrorValue CLUT<T>::write_lustre(std::string path, int outputBits, C maxValue) {
  return CLUTFrontEnds::writeFile(path, "CLUT::write_lustre",
                                  [&](std::ostream& out) { return write3dMeshHwStream(out, outputBits, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::write3dMeshHwString(std::string& out, int outputBits, C maxValue) {
  return CLUTFrontEnds::writeString(
      out, [&](std::ostream& stream) { return write3dMeshHwStream(stream, outputBits, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::write3dMeshHwStream(std::ostream& out, int outputBits, C maxValue) {
  const int exponent = meshExponent(m_size);
  if (exponent < 0) return sizeError(m_size);
  if (outputBits < 1 || outputBits > 30)
    return ErrorValue("failed to write lustre lut: invalid output bit depth %d", outputBits);
  if (!(maxValue > 0)) return ErrorValue("failed to write lustre lut: maximum value must be above 0");
  const double top = std::ldexp(1.0, outputBits) - 1.0;
  const double factor = top / static_cast<double>(maxValue);
  char line[96];
  std::string text = "3DMESHHW\n \n";
  appendMeshHeader(text, m_size, exponent, outputBits);
  std::snprintf(line, sizeof line, " \n# 3 columns rgb\n# %lld rows\n# input [0..1023]\n# output [0..%d]\n \n",
                static_cast<long long>(pointCount()), static_cast<int>(top));
  text += line;
  auto scaled = [&](C c) { return lutValueCast<long long>(std::clamp(c * factor + 0.5, 0.0, top)); };
  for (int64_t point = 0; point < pointCount(); ++point) {
    const T& value = m_data[point];
    appendInt(text, scaled(value.r), ' ');
    appendInt(text, scaled(value.g), ' ');
    appendInt(text, scaled(value.b), '\n');
  }
  text += " \n";
  return CLUTFrontEnds::putData(out, text, "lustre");
}

#define CLUT_INSTANTIATE_LUSTRE_READ(T)                                          \
  template ErrorValue CLUT<T>::readLustreFile(std::string, CLUT<T>::C, int);     \
  template ErrorValue CLUT<T>::readLustreString(const std::string&, CLUT<T>::C); \
  template ErrorValue CLUT<T>::read_lustre(std::istream&, CLUT<T>::C);

#define CLUT_INSTANTIATE_LUSTRE_WRITE(T)                                           \
  template ErrorValue CLUT<T>::writeToFile(std::string, int, CLUT<T>::C);          \
  template ErrorValue CLUT<T>::writeToString(std::string&, int, CLUT<T>::C);       \
  template ErrorValue CLUT<T>::writeToStream(std::ostream&, int, CLUT<T>::C);      \
  template ErrorValue CLUT<T>::write_lustre(std::string, int, CLUT<T>::C);         \
  template ErrorValue CLUT<T>::write3dMeshHwString(std::string&, int, CLUT<T>::C); \
  template ErrorValue CLUT<T>::write3dMeshHwStream(std::ostream&, int, CLUT<T>::C);

CLUT_FOR_EACH_RGB(CLUT_INSTANTIATE_LUSTRE_READ)
CLUT_INSTANTIATE_LUSTRE_WRITE(RgbTriple<int>)
CLUT_INSTANTIATE_LUSTRE_WRITE(RgbTriple<double>)
