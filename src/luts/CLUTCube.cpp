// .cube files: a size line "LUT_3D_SIZE 33" and 33^3 lines of red, green and
// blue values from 0 to 1, the red input index running fastest. A domain
// other than 0..1 or a 1D LUT is refused: the lattice alone cannot hold
// either.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "base/StringFunctions.h"
#include "luts/CLUT.h"
#include "luts/CLUTFrontEnds.h"
#include "luts/CLUTInstances.h"
#include "luts/LutFileLimits.h"
#include "luts/LutStreamText.h"
#include "luts/LutTextScanner.h"
#include "luts/LutValueCast.h"

namespace {

constexpr int kCubeSize = LutFileLimits::kCubeMesh;
constexpr int kCubePoints = kCubeSize * kCubeSize * kCubeSize;
// The first words of a refusal: a file that is not a 33-point 3D LUT, and
// one that is but cannot be taken as it stands.
constexpr const char* kNotThirtyThree = "LUT has to be 33^3!";
constexpr const char* kNotRead = "An error occured while reading the cube lut!";
// How much of a line a refusal quotes.
constexpr size_t kQuotedLength = 40;

// Cuts the next line (without its line feed) off the front of text.
std::string_view nextLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

// The line as a refusal names it: its number and its start in quotes, CR
// and other control characters left out of the message.
std::string quotedLine(int number, std::string_view line) {
  while (!line.empty() && LutTextScanner::isSpace(line.back())) line.remove_suffix(1);
  std::string text;
  for (char c : line.substr(0, kQuotedLength)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte >= 0x7f ? '?' : c;
  }
  if (line.size() > kQuotedLength) text += "...";
  return formatString("line %d \"%s\"", number, text.c_str());
}

// The first word of a line, leading white space skipped; rest is what follows it.
std::string_view firstWord(std::string_view line, std::string_view& rest) {
  size_t start = 0;
  while (start < line.size() && LutTextScanner::isSpace(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !LutTextScanner::isSpace(line[end])) ++end;
  rest = line.substr(end);
  return line.substr(start, end - start);
}

// Whether text holds count numbers, each ended by white space or the end of
// the text (so that "0,5" is no number 0). After them other text may follow
// unless exact is set.
bool readNumbers(std::string_view text, double* values, int count, bool exact) {
  LutTextScanner scan(text);
  for (int n = 0; n < count; ++n) {
    if (!scan.nextDouble(values[n])) return false;
    if (!scan.atEnd() && !LutTextScanner::isSpace(*scan.position())) return false;
  }
  scan.skipSpace();
  return !exact || scan.atEnd();
}

// Limits a value to 0..1; returns false when it had to be clipped.
bool clipUnit(double& value) {
  if (value > 1.0) {
    value = 1.0;
    return false;
  }
  if (value < 0.0) {
    value = 0.0;
    return false;
  }
  return true;
}

// One reading of a .cube text into a 33-point lattice. A refusal names what
// was found and what the reader takes.
template <typename T>
class CubeReading {
 public:
  using C = typename CLUT<T>::C;

  CubeReading(CLUT<T>& lattice, C maxValue) : mLattice(lattice), mMaxValue(maxValue) {}

  // Success, the clipping warning beside a complete lattice, or a refusal
  // that names the file at path when there is one.
  ErrorValue read(std::string_view text, const std::string* path) {
    while (!text.empty() && mHeadline == nullptr) readLine(nextLine(text));
    if (mHeadline == nullptr) checkEnd();
    if (mHeadline == nullptr) return mClipped;
    ErrorValue refusal(CLUT<T>::kCubeRefused, "%s", mReason.c_str());
    if (path != nullptr) refusal.append("Could not read \"%s\".", path->c_str());
    return refusal.append(CLUT<T>::kCubeRefused, "%s", mHeadline);
  }

 private:
  void refuse(const char* headline, const std::string& reason) {
    mHeadline = headline;
    mReason = reason;
  }

  void readLine(std::string_view line) {
    ++mLineNumber;
    std::string_view rest;
    const std::string_view word = firstWord(line, rest);
    if (word == "LUT_3D_SIZE") {
      if (mSizeLine == 0) readSize(line, rest);
    } else if (word == "LUT_1D_SIZE") {
      if (mShaperLine.empty()) mShaperLine = quotedLine(mLineNumber, line);
    } else if (word == "DOMAIN_MIN" || word == "DOMAIN_MAX") {
      readDomain(line, rest, word == "DOMAIN_MIN" ? 0.0 : 1.0);
    } else if (word == "LUT_3D_INPUT_RANGE") {
      readInputRange(line, rest);
    } else if (mSizeLine != 0 && LutTextScanner(line).atNumber()) {
      readValues(line);
    }
  }

  void readSize(std::string_view line, std::string_view rest) {
    LutTextScanner scan(rest);
    uint64_t size = 0;
    const bool isNumber = scan.nextBoundedUnsigned(UINT32_MAX, size);
    scan.skipSpace();
    if (!isNumber || !scan.atEnd()) {
      refuse(kNotThirtyThree, quotedLine(mLineNumber, line) + ": no size, where 33 points per axis are taken");
    } else if (size != kCubeSize) {
      refuse(kNotThirtyThree,
             formatString("%s: %llu points per axis, where only 33 are taken", quotedLine(mLineNumber, line).c_str(),
                          static_cast<unsigned long long>(size)));
    } else {
      mSizeLine = mLineNumber;
    }
  }

  // A domain line: bound in each of red, green and blue.
  void readDomain(std::string_view line, std::string_view rest, double bound) {
    double values[3];
    bool unit = readNumbers(rest, values, 3, true);
    for (int n = 0; unit && n < 3; ++n) unit = values[n] == bound;
    if (!unit) refuse(kNotRead, quotedLine(mLineNumber, line) + ": only a domain from 0 to 1 is taken");
  }

  void readInputRange(std::string_view line, std::string_view rest) {
    double range[2];
    if (!readNumbers(rest, range, 2, true) || range[0] != 0.0 || range[1] != 1.0) {
      refuse(kNotRead, quotedLine(mLineNumber, line) + ": only an input range from 0 to 1 is taken");
    }
  }

  void readValues(std::string_view line) {
    double rgb[3];
    if (!readNumbers(line, rgb, 3, false)) {
      refuse(kNotRead, quotedLine(mLineNumber, line) +
                           " is not three numbers: a value line holds red, green and blue with decimal points");
      return;
    }
    if (mCount < kCubePoints) store(rgb);
    ++mCount;
  }

  void store(double rgb[3]) {
    bool inRange = true;
    C stored[3];
    for (int c = 0; c < 3; ++c) {
      inRange = clipUnit(rgb[c]) && inRange;
      stored[c] = lutValueCast<C>(mMaxValue * rgb[c] + 0.5);
    }
    if (!inRange) {
      mClipped = ErrorValue(CLUT<T>::kCubeValuesClipped,
                            "The cube luts have to be on a scale from 0 to 1 and have been clipped to valid range!");
    }
    const int i = mCount % kCubeSize;
    const int j = (mCount / kCubeSize) % kCubeSize;
    const int k = mCount / (kCubeSize * kCubeSize);
    T& point = mLattice.m_rows[i * kCubeSize + j][k];
    point.r = stored[0];
    point.g = stored[1];
    point.b = stored[2];
  }

  void checkEnd() {
    if (mSizeLine == 0 && !mShaperLine.empty()) {
      refuse(kNotThirtyThree, mShaperLine + ": a 1D LUT, where only a 3D LUT of 33 points per axis is taken");
    } else if (mSizeLine == 0) {
      refuse(kNotThirtyThree, "no line \"LUT_3D_SIZE 33\": only a 3D LUT of 33 points per axis is taken");
    } else if (!mShaperLine.empty()) {
      refuse(kNotRead, mShaperLine + ": a 1D shaper before the 3D LUT, where only a 3D LUT alone is taken");
    } else if (mCount != kCubePoints) {
      refuse(kNotRead,
             formatString("value lines: %d, where a 3D LUT of 33 points per axis has %d", mCount, kCubePoints));
    }
  }

  CLUT<T>& mLattice;
  const C mMaxValue;
  int mLineNumber = 0;
  // The line number of the size line; 0 before it.
  int mSizeLine = 0;
  // The first 1D size line as a refusal quotes it; empty without one.
  std::string mShaperLine;
  int mCount = 0;
  ErrorValue mClipped;
  // The first words of the refusal; nullptr while the file is taken.
  const char* mHeadline = nullptr;
  std::string mReason;
};

template <typename T>
ErrorValue readCube(CLUT<T>& lattice, std::istream& in, typename CLUT<T>::C maxValue, const std::string* path) {
  if (lattice.m_size != kCubeSize) return ErrorValue(CLUT<T>::kCubeRefused, "Error in read_cube Resize CLUT to 33!");
  std::string storage;
  return CubeReading<T>(lattice, maxValue).read(remainingText(in, storage), path);
}

}  // namespace

template <typename T>
ErrorValue CLUT<T>::readCubeFile(std::string path, C maxValue) {
  return CLUTFrontEnds::readFile(path, false, LutFileLimits::kLargestCubeFile, ".cube",
                                 [&](std::istream& in) { return readCube(*this, in, maxValue, &path); });
}

template <typename T>
ErrorValue CLUT<T>::read_cube(std::istream& in, C maxValue) {
  return readCube(*this, in, maxValue, nullptr);
}

#define CLUT_INSTANTIATE_CUBE(T)                                      \
  template ErrorValue CLUT<T>::readCubeFile(std::string, CLUT<T>::C); \
  template ErrorValue CLUT<T>::read_cube(std::istream&, CLUT<T>::C);

CLUT_INSTANTIATE_CUBE(RgbTriple<unsigned short>)
CLUT_INSTANTIATE_CUBE(RgbTriple<int>)
