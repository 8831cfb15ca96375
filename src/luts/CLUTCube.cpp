// .cube files: a size line "LUT_3D_SIZE 33" and 33^3 lines of red, green and
// blue values from 0 to 1, the red input index running fastest.

#include <istream>
#include <string_view>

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

bool isSizeLine(std::string_view line) {
  return line == "LUT_3D_SIZE 33" || line == "LUT_3D_SIZE 33\r" || line == "LUT_3D_SIZE\t33" ||
         line == "LUT_3D_SIZE\t33\r";
}

// Cuts the next line (without its line feed) off the front of text.
std::string_view nextLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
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

}  // namespace

template <typename T>
ErrorValue CLUT<T>::readCubeFile(std::string path, C maxValue) {
  return CLUTFrontEnds::readFile(path, false, LutFileLimits::kLargestCubeFile, ".cube",
                                 [&](std::istream& in) { return read_cube(in, maxValue); });
}

template <typename T>
ErrorValue CLUT<T>::read_cube(std::istream& in, C maxValue) {
  ErrorValue result;
  std::string storage;
  std::string_view text = remainingText(in, storage);

  bool sizeFound = false;
  while (!text.empty() && !sizeFound) sizeFound = isSizeLine(nextLine(text));
  if (!sizeFound) return ErrorValue(kCubeRefused, "LUT has to be 33^3!");
  if (m_size != kCubeSize) return ErrorValue(kCubeRefused, "Error in read_cube Resize CLUT to 33!");

  int count = 0;
  while (!text.empty()) {
    LutTextScanner line(nextLine(text));
    double rgb[3];
    if (!line.nextDouble(rgb[0]) || !line.nextDouble(rgb[1]) || !line.nextDouble(rgb[2])) continue;
    if (count < kCubePoints) {
      bool inRange = true;
      C stored[3];
      for (int c = 0; c < 3; ++c) {
        inRange = clipUnit(rgb[c]) && inRange;
        stored[c] = lutValueCast<C>(maxValue * rgb[c] + 0.5);
      }
      if (!inRange) {
        result = ErrorValue(kCubeValuesClipped,
                            "The cube luts have to be on a scale from 0 to 1 and have been clipped to valid range!");
      }
      const int i = count % kCubeSize;
      const int j = (count / kCubeSize) % kCubeSize;
      const int k = count / (kCubeSize * kCubeSize);
      T& point = m_rows[i * kCubeSize + j][k];
      point.r = stored[0];
      point.g = stored[1];
      point.b = stored[2];
    }
    if (count <= kCubePoints) ++count;
  }
  if (count != kCubePoints) return ErrorValue(kCubeRefused, "An error occured while reading the cube lut!");
  return result;
}

#define CLUT_INSTANTIATE_CUBE(T)                                      \
  template ErrorValue CLUT<T>::readCubeFile(std::string, CLUT<T>::C); \
  template ErrorValue CLUT<T>::read_cube(std::istream&, CLUT<T>::C);

CLUT_INSTANTIATE_CUBE(RgbTriple<unsigned short>)
CLUT_INSTANTIATE_CUBE(RgbTriple<int>)
