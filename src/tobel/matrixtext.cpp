// Text input and output of matrices.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "tobel/ElementConversion.h"
#include "tobel/ElementText.h"
#include "tobel/MatrixTypes.h"
#include "tobel/matrix.h"

namespace Tobel {

namespace {

// What a default reading conversion scans: a type wide enough to see values
// outside T's range, so that they are refused instead of wrapped.
template <class T>
using WideScan = std::conditional_t<
    std::is_same_v<T, unsigned long long>, unsigned long long,
    std::conditional_t<std::is_integral_v<T>, long long, std::conditional_t<std::is_same_v<T, double>, double, float>>>;

// The scanf conversion must match WideScan<T> exactly, because fscanf stores through an untyped
// pointer. A change to one of them needs the same change in the other.
template <class T>
const char* wideConversion() {
  if constexpr (std::is_same_v<WideScan<T>, unsigned long long>)
    return "%llu";
  else if constexpr (std::is_same_v<WideScan<T>, long long>)
    return "%lld";
  else if constexpr (std::is_same_v<WideScan<T>, double>)
    return "%lf";
  else
    return "%f";
}

// Tells whether a scanned value can be stored as T. An unsigned char scanned as long long refuses
// 300 and -1.
template <class T, class W>
bool fitsElement(W value) {
  if constexpr (std::is_integral_v<T>) {
    // Scanned straight into T, so there is no wider value left to compare.
    if constexpr (std::is_same_v<T, W>) return true;
    return value >= static_cast<W>(std::numeric_limits<T>::min()) &&
           value <= static_cast<W>(std::numeric_limits<T>::max());
  } else if constexpr (detail::isHalf<T>) {
    // Values from 65520 up would round to infinity.
    return !std::isfinite(value) || std::fabs(value) < 65520.0f;
  } else {
    return true;
  }
}

// One element and the separator run behind it. Returns fscanf's result, or
// -2 when the element lies outside T's range.
template <class T, class W>
int scanElement(FILE* fin, const char* scanFormat, T& element, char* separator) {
  W value{};
  const int result = std::fscanf(fin, scanFormat, &value, separator);
  // With 0 or EOF no value was converted, and the element keeps its old content. It also does so
  // when the value is refused with -2.
  if (result >= 1) {
    if (!fitsElement<T>(value)) return -2;
    if constexpr (detail::isHalf<T>)
      element = T(static_cast<float>(value));
    else
      element = static_cast<T>(value);
  }
  return result;
}

}  // namespace

// Writes one text line per AOI line, with a blank after each element, the last one included.
// freadASCII accepts that form, because it takes blanks and the newline together as one separator.
template <class T>
ErrorValue matrix<T>::fwriteASCII(FILE* fout, const char* format) const {
  if (fout == nullptr) return ErrorValue("fwriteASCII: invalid file handle");
  const std::string elementFormat = std::string(format != nullptr ? format : printfFormat()) + " ";
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    const T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) detail::printElement(fout, elementFormat.c_str(), row[x]);
    std::fputs("\n", fout);
  }
  // The error flag of a stream stays set, so one test after the loops covers all the writes before
  // it.
  if (std::ferror(fout) != 0) return ErrorValue("fwriteASCII: error writing the file");
  return ErrorValue();
}

// Fills the AOI in its present size; the text does not set the dimensions. Elements go straight
// into the matrix, so after a failure those read earlier keep their new values.
template <class T>
ErrorValue matrix<T>::freadASCII(FILE* fin, const char* format) {
  std::string cause;
  if (fin == nullptr) {
    cause = "invalid file handle.";
  } else {
    // A caller's conversion stores into the element itself (half: a float).
    const bool wide = format == nullptr;
    // The scan set behind the number collects blanks, carriage returns and newlines, which shows
    // whether the text line ended. It takes at most 500 characters, so with its terminator it fits
    // into the separator buffer.
    const std::string scanFormat = std::string(wide ? wideConversion<T>() : format) + "%500[ \r\n]";
    char separator[512];
    char text[96];
    for (int32_t y = 0; y < m_aoi.dy && cause.empty(); ++y) {
      T* row = line(y);
      const long lineNo = y;
      for (int32_t x = 0; x < m_aoi.dx; ++x) {
        // fscanf leaves the buffer alone when it stops before the separator, and the strchr below
        // needs a terminated string in that case too.
        std::memset(separator, 0, sizeof separator);
        int r;
        if (wide)
          r = scanElement<T, WideScan<T>>(fin, scanFormat.c_str(), row[x], separator);
        else if constexpr (detail::isHalf<T>)
          r = scanElement<T, float>(fin, scanFormat.c_str(), row[x], separator);
        else
          r = scanElement<T, T>(fin, scanFormat.c_str(), row[x], separator);
        const bool lineEnd = std::strchr(separator, '\n') != nullptr;
        if (r == EOF) {
          std::snprintf(text, sizeof text, "unexpected end of file in scanline %ld", lineNo);
        } else if (r == -2) {
          std::snprintf(text, sizeof text, "value out of range in scanline %ld", lineNo);
        } else if (r == 0) {
          std::snprintf(text, sizeof text, "missing data in scanline %ld", lineNo);
        } else if (r == 1) {
          // A value without a separator behind it is accepted, so the last line may end without a
          // newline. Some other character, such as a comma, makes the next numeric conversion
          // return 0 and is reported there.
          continue;
        } else if (r == 2) {
          // A newline has to follow the last column and no other. With three columns, "1 2" and a
          // newline is missing data at the second value, while "1 2 3 4" is additional data at the
          // third.
          const bool last = x == m_aoi.dx - 1;
          if (last && !lineEnd)
            std::snprintf(text, sizeof text, "additional data in scanline %ld", lineNo);
          else if (!last && lineEnd)
            std::snprintf(text, sizeof text, "missing data in scanline %ld", lineNo);
          else
            continue;
        } else {
          std::snprintf(text, sizeof text, "cannot read data of scanline %ld", lineNo);
        }
        // The break leaves only the column loop; the line loop stops because its condition finds
        // cause filled.
        cause = text;
        break;
      }
    }
  }
  if (cause.empty()) return ErrorValue();
  logError("Tobel::matrix<T>::freadASCII: failed to read ASCII file: %s", cause.c_str());
  // The cause goes in as an argument, not as the format, so a percent sign in it would be plain
  // text.
  ErrorValue result("%s", cause.c_str());
  result.append("failed to read matrix from ASCII file");
  return result;
}

// Opens the file, lets freadASCII do the reading and puts the file name into the message. The file
// is closed before the result is examined, so both outcomes release it.
template <class T>
ErrorValue matrix<T>::readASCII(std::string fileName, const char* format) {
  FILE* file = std::fopen(fileName.c_str(), "r");
  if (file == nullptr)
    return ErrorValue("matrix<T>::readASCII : failed to read %s: %s", fileName.c_str(),
                      "failed to open file for reading");
  logDebug("reading matrix %s", fileName.c_str());
  ErrorValue result = freadASCII(file, format);
  std::fclose(file);
  if (result.isError) {
    // Copied first, because set() rewrites the message and its argument must not point into the
    // text being replaced.
    const std::string cause = result.message;
    result.set("matrix<T>::readASCII : failed to read %s: %s", fileName.c_str(), cause.c_str());
  }
  return result;
}

template <class T>
ErrorValue matrix<T>::writeASCII(std::string fileName, const char* format) const {
  // Mode "w" empties an existing file at once, so a write that fails later does not leave the old
  // content behind.
  FILE* file = std::fopen(fileName.c_str(), "w");
  if (file == nullptr) return ErrorValue("Failed to open %s  for writing", fileName.c_str());
  logDebug("writing matrix %s", fileName.c_str());
  ErrorValue result = fwriteASCII(file, format);
  // Buffered text reaches the disk only at the close: a full disk shows there.
  if (std::fclose(file) != 0 && !result.isError) result = ErrorValue("Failed to write %s", fileName.c_str());
  return result;
}

#define LUMORA_MATRIX_TEXT(T)                                           \
  template ErrorValue matrix<T>::fwriteASCII(FILE*, const char*) const; \
  template ErrorValue matrix<T>::freadASCII(FILE*, const char*);        \
  template ErrorValue matrix<T>::readASCII(std::string, const char*);   \
  template ErrorValue matrix<T>::writeASCII(std::string, const char*) const;

LUMORA_FOR_MATRIX_TYPES(LUMORA_MATRIX_TEXT)

}  // namespace Tobel
