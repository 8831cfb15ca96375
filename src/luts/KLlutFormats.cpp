// The three layouts of a 1D LUT: binary (channels back to back, native byte
// order), indexed text (one line per entry: index, then one value per channel)
// and plain text (the values entry by entry).

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/LogFrontEnds.h"
#include "base/SafeFileWriter.h"
#include "luts/KLlut.h"
#include "luts/KLlutInstances.h"
#include "luts/LutFileLimits.h"
#include "luts/LutStreamText.h"
#include "luts/LutTextScanner.h"

namespace {

// One line of indexed text: room for 2047 characters and the terminating zero.
constexpr std::streamsize kIndexedLineBuffer = LutFileLimits::kLongest1dLine;

enum class ValueScan { Read, Missing, OutOfRange };

// One value of the element type: a decimal number within the type's range (a
// larger number, and for the integer types a sign, is refused, not wrapped).
template <typename T>
ValueScan scanValue(LutTextScanner& scan, T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    double parsed = 0.0;
    // A failed scan stays at the start of the number, so atNumber can tell the two failures apart:
    // "1e999" has digits there and is OutOfRange, "abc" has none and is Missing.
    if (!scan.nextDouble(parsed)) return scan.atNumber() ? ValueScan::OutOfRange : ValueScan::Missing;
    // A double beyond the float range has no float value (the conversion is undefined).
    if (std::fabs(parsed) > std::numeric_limits<T>::max()) return ValueScan::OutOfRange;
    value = static_cast<T>(parsed);
  } else {
    uint64_t parsed = 0;
    // The type's largest value is the bound: for unsigned char, "255" is read, while "256" and
    // "-1" fail here but still look like numbers, so both count as OutOfRange.
    if (!scan.nextBoundedUnsigned(std::numeric_limits<T>::max(), parsed)) {
      return scan.atNumber() ? ValueScan::OutOfRange : ValueScan::Missing;
    }
    value = static_cast<T>(parsed);
  }
  return ValueScan::Read;
}

// Each value ends in a space, and the writer turns the last one of a line into the line end. The
// result is snprintf's: the full length, even beyond size, or negative on failure. Text keeps six
// decimals, so 0.0000001 is written as 0.000000.
template <typename T>
int formatValue(char* out, size_t size, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::snprintf(out, size, "%f%s", static_cast<double>(value), " ");
  } else if constexpr (std::is_same_v<T, unsigned char>) {
    return std::snprintf(out, size, "%hhu%s", value, " ");
  } else if constexpr (std::is_same_v<T, unsigned short>) {
    return std::snprintf(out, size, "%hu%s", value, " ");
  } else {
    return std::snprintf(out, size, "%u%s", value, " ");
  }
}

}  // namespace

template <typename T>
ErrorValue KLlut<T>::readFromStream(std::istream& in, bool binary, bool indexed) {
  if (storageMissing()) return ErrorValue("KLlut<T>: lut has no storage.");
  // Binary wins when both flags are set. The indexed reader comes before the test for an empty
  // LUT, so its check of the channel count applies to an empty one too.
  if (indexed && !binary) return readIndexed(in);
  // A LUT without entries reads nothing.
  if (isEmpty()) return ErrorValue();
  return binary ? readBinary(in) : readPlain(in);
}

template <typename T>
ErrorValue KLlut<T>::readFromString(const std::string& text, bool binary, bool indexed) {
  std::istringstream in(text);
  return readFromStream(in, binary, indexed);
}

template <typename T>
ErrorValue KLlut<T>::readFromBuffer(const char* data, unsigned length, bool binary) {
  std::istringstream in(std::string(data, length));
  return readFromStream(in, binary, true);
}

template <typename T>
ErrorValue KLlut<T>::readBinary(std::istream& in) {
  // Each channel takes depth times element size bytes: 3 channels of 1024 two-byte entries need
  // 6144. Bytes after that stay unread, and channels read before a failure keep their new values.
  for (uint32_t c = 0; c < m_numChan; ++c) {
    in.read(reinterpret_cast<char*>(m_chan[c]), static_cast<std::streamsize>(m_depth * sizeof(T)));
    // A short read sets both the end-of-file and the fail state, so end of file has to be tested
    // first to get its own message.
    if (in.eof()) return ErrorValue("Unexpected end of file.");
    if (!in) return ErrorValue("Serious I/O error.");
  }
  return ErrorValue();
}

template <typename T>
ErrorValue KLlut<T>::readIndexed(std::istream& in) {
  if (m_numChan != 1 && m_numChan != 3 && m_numChan != 4) {
    return ErrorValue("Internal error: no default format for this datatype.");
  }
  std::vector<bool> seen;
  try {
    seen.assign(m_depth, false);
  } catch (const std::bad_alloc&) {
    return ErrorValue("Out of memory.");
  }
  uint32_t count = 0;
  bool dataSeen = false;
  char line[kIndexedLineBuffer];
  while (!in.eof() && count < m_depth) {
    if (!in.getline(line, kIndexedLineBuffer)) {
      // After a final line feed getline extracts nothing and fails with a count of 0, which is a
      // normal end. A last line without a line feed is still delivered.
      if (in.eof() && in.gcount() == 0) break;
      return ErrorValue("Line %lu of lut data is too long or unreadable.", static_cast<unsigned long>(count) + 1);
    }
    LutTextScanner scan(line);
    scan.skipSpace();
    if (scan.atEnd() || *scan.position() == '#') {
      // Blank lines and comments may only come before the first entry; afterwards they are errors,
      // even at the end of a LUT shorter than the depth.
      if (!dataSeen) continue;
      return ErrorValue(scan.atEnd() ? "empty line within lut data" : "comment within lut data");
    }
    dataSeen = true;
    uint32_t index = 0;
    T values[4] = {};
    // Counts the index and the values read so far; the loop goes on only while nothing was
    // missing. With 3 channels, "5 10 20" ends at 3 where 4 are needed and is refused. Text after
    // the last needed value is ignored.
    uint32_t converted = scan.nextUnsigned32(index) ? 1 : 0;
    for (uint32_t c = 0; converted == c + 1 && c < m_numChan; ++c) {
      ValueScan result = scanValue(scan, values[c]);
      if (result == ValueScan::OutOfRange) {
        return ErrorValue("Value out of range for channel %lu at index %lu.", static_cast<unsigned long>(c),
                          static_cast<unsigned long>(index));
      }
      if (result == ValueScan::Read) ++converted;
    }
    if (converted < 1 + m_numChan) {
      if (m_numChan == 1) return ErrorValue("Incorrect number of channels %d.", static_cast<int>(m_numChan));
      return ErrorValue("Incorrect number of channels.");
    }
    // An index written as "-1" is read as 4294967295 and is therefore caught here as well.
    if (index >= m_depth) return ErrorValue("Index %lu out of range.", static_cast<unsigned long>(index));
    if (seen[index]) return ErrorValue("Index %lu specified twice.", static_cast<unsigned long>(index));
    for (uint32_t c = 0; c < m_numChan; ++c) m_chan[c][index] = values[c];
    seen[index] = true;
    ++count;
  }
  // Fewer lines than the depth are no error: 256 entries read into a LUT of 1024 leave a depth of
  // 256.
  shrinkDepth(count);
  return ErrorValue();
}

// A shorter read lowers the depth; the channels move together so that they
// still follow each other without gaps, as every whole-LUT operation expects.
template <typename T>
void KLlut<T>::shrinkDepth(uint32_t depth) {
  if (depth >= m_depth) return;
  if (m_chan != nullptr) {
    for (uint32_t c = 1; c < m_numChan; ++c) {
      // The channels must be moved in ascending order: from depth 4 to 3, channel 1 moves from
      // offset 4 to 3 and channel 2 from 8 to 6, so a target never reaches a channel still to be
      // moved. Source and target may overlap, hence memmove.
      T* target = m_chan[0] + static_cast<size_t>(c) * depth;
      std::memmove(target, m_chan[c], depth * sizeof(T));
      m_chan[c] = target;
    }
  }
  m_depth = depth;
}

template <typename T>
ErrorValue KLlut<T>::readPlain(std::istream& in) {
  std::string storage;
  std::string_view text;
  try {
    // The view may point into storage or into the stream's own buffer, so both must outlive the
    // scan.
    text = remainingText(in, storage);
  } catch (const std::exception& e) {
    return ErrorValue("failed to read from file : %s", e.what());
  }
  LutTextScanner scan(text);
  // Formatted extraction sets the end-of-file state only when a number ends the text.
  bool atEnd = false;
  for (uint32_t i = 0; i < m_depth; ++i) {
    for (uint32_t c = 0; c < m_numChan; ++c) {
      // For three channels the text "1 2" gives this message for color 2; with a line feed after
      // the 2 the scan is not yet at its end, and the next value is reported as invalid instead.
      if (atEnd) {
        return ErrorValue("unexpected end of file while trying to read value for color %lu , index %lu",
                          static_cast<unsigned long>(c), static_cast<unsigned long>(i));
      }
      T value{};
      if (scanValue(scan, value) != ValueScan::Read) {
        return ErrorValue("invalid value for color %lu of %d , index %lu of %lu", static_cast<unsigned long>(c),
                          static_cast<int>(m_numChan), static_cast<unsigned long>(i),
                          static_cast<unsigned long>(m_depth));
      }
      m_chan[c][i] = value;
      atEnd = scan.atEnd();
    }
  }
  return ErrorValue();
}

template <typename T>
int KLlut<T>::writeToStream(std::ostream& out, bool binary, bool withIndex) {
  if (storageMissing()) {
    logError("KLlut<T>: cannot write a lut without storage.");
    return -1;
  }
  if (isEmpty()) return 0;
  if (binary) {
    for (uint32_t c = 0; c < m_numChan; ++c) {
      out.write(reinterpret_cast<const char*>(m_chan[c]), static_cast<std::streamsize>(m_depth * sizeof(T)));
      if (!out) {
        logError("Serious I/O error while writing.");
        return -1;
      }
    }
    return 0;
  }
  std::string line;
  char field[400];
  for (uint32_t i = 0; i < m_depth; ++i) {
    line.clear();
    if (withIndex) {
      std::snprintf(field, sizeof field, "%lu%s", static_cast<unsigned long>(i), " ");
      line += field;
    }
    for (uint32_t c = 0; c < m_numChan; ++c) {
      int length = formatValue(field, sizeof field, m_chan[c][i]);
      // snprintf may report a negative length or more than fits, so the length is limited to what
      // field holds.
      line.append(field, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof field) - 1)));
    }
    if (!line.empty()) line.back() = '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (out.bad()) {
      logError("Serious I/O error while writing to file!");
      return -1;
    }
  }
  return 0;
}

template <typename T>
int KLlut<T>::writeToString(std::string& out, bool binary, bool withIndex) {
  std::ostringstream stream;
  int result = writeToStream(stream, binary, withIndex);
  // On failure too, out is replaced, by whatever was written up to then.
  out = std::move(stream).str();
  return result;
}

template <typename T>
int KLlut<T>::writeFile(const std::string& path, int type) {
  // Type 0 is indexed text, 1 plain text and 2 binary; any other value leaves the choice to the
  // file name.
  bool binary = type == 2;
  bool withIndex = type != 1;
  if (type < 0 || type > 2) {
    // The readers take both names as binary, so both are written that way.
    binary = boost::algorithm::iends_with(path, ".rawlut") || boost::algorithm::iends_with(path, ".binlut");
    withIndex = true;
  }
  SafeFileWriter writer(path);
  if (writer.open().isError) {
    logError("could not open \"%s\".", path.c_str());
    return -1;
  }
  int result = writeToStream(writer.stream(), binary, withIndex);
  // Returning here skips the commit, so only a completely written LUT is committed.
  if (result != 0) return result;
  ErrorValue committed = writer.commit();
  if (committed.isError) {
    logError("Serious I/O error while writing to file! %s", committed.message.c_str());
    return -1;
  }
  return 0;
}

// The member templates are defined in this source, so other sources can link only to what is
// instantiated here; a new one needs its line in this list as well.
#define KLLUT_INSTANTIATE_FORMATS(T)                                            \
  template ErrorValue KLlut<T>::readFromStream(std::istream&, bool, bool);      \
  template ErrorValue KLlut<T>::readFromString(const std::string&, bool, bool); \
  template ErrorValue KLlut<T>::readFromBuffer(const char*, unsigned, bool);    \
  template ErrorValue KLlut<T>::readBinary(std::istream&);                      \
  template ErrorValue KLlut<T>::readIndexed(std::istream&);                     \
  template void KLlut<T>::shrinkDepth(uint32_t);                                \
  template ErrorValue KLlut<T>::readPlain(std::istream&);                       \
  template int KLlut<T>::writeToStream(std::ostream&, bool, bool);              \
  template int KLlut<T>::writeToString(std::string&, bool, bool);               \
  template int KLlut<T>::writeFile(const std::string&, int);

KLLUT_FOR_EACH_TYPE(KLLUT_INSTANTIATE_FORMATS)
