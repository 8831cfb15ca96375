// Raw binary lattices: the element block exactly as held in memory, no header.

#include <istream>
#include <ostream>

#include "luts/CLUT.h"
#include "luts/CLUTFrontEnds.h"
#include "luts/CLUTInstances.h"
#include "luts/LutFileLimits.h"

// Moves the point block between memory and a file, a string or a stream. The file and string
// methods only wrap their source or target as a stream; the stream methods do the transfer. Size
// and depth are not stored, so a reader has to be given both, and the bytes fit only the same
// element type and byte order.
template <typename T>
ErrorValue CLUT<T>::readBinaryFile(std::string path, C bitDepth, int n) {
  const int64_t points = int64_t{n} * n * n;
  return CLUTFrontEnds::readFile(path, true, LutFileLimits::binaryTableBytes(points, sizeof(T)), "binary lut",
                                 [&](std::istream& in) { return readBinaryStream(in, bitDepth, n); });
}

template <typename T>
ErrorValue CLUT<T>::readBinaryString(const std::string& data, C bitDepth, int n) {
  return CLUTFrontEnds::readString(data, [&](std::istream& in) { return readBinaryStream(in, bitDepth, n); });
}

template <typename T>
ErrorValue CLUT<T>::readBinaryStream(std::istream& in, C bitDepth, int n) {
  // An unchanged size keeps the old points, so a read that ends early leaves new points followed
  // by old ones; after a size change the rest is zero.
  resize(n);
  // The depth is only recorded; the values are not rescaled to it.
  m_bits = static_cast<int>(bitDepth);
  in.read(reinterpret_cast<char*>(m_data), static_cast<std::streamsize>(pointCount() * sizeof(T)));
  // Tested before fail() because a short read sets both flags. Data of exactly the right length
  // sets neither, and bytes beyond it stay unread.
  if (in.eof()) return ErrorValue("failed to read binary lut: %s", "Unexpected end of file.");
  if (in.fail()) return ErrorValue("failed to read binary lut: %s", "Serious I/O error.");
  return ErrorValue();
}

template <typename T>
ErrorValue CLUT<T>::write_lustre(std::string path) {
  return CLUTFrontEnds::writeFile(path, "CLUT::write_lustre",
                                  [&](std::ostream& out) { return writeBinaryStream(out); });
}

template <typename T>
ErrorValue CLUT<T>::writeBinaryString(std::string& out) {
  return CLUTFrontEnds::writeString(out, [&](std::ostream& stream) { return writeBinaryStream(stream); });
}

template <typename T>
ErrorValue CLUT<T>::writeBinaryStream(std::ostream& out) {
  // The view borrows m_data without copying, so the lattice must not be resized until putData
  // returns.
  const std::string_view block(reinterpret_cast<const char*>(m_data), static_cast<size_t>(pointCount() * sizeof(T)));
  return CLUTFrontEnds::putData(out, block, "lustre");
}

#define CLUT_INSTANTIATE_BINARY(T)                                                    \
  template ErrorValue CLUT<T>::readBinaryFile(std::string, CLUT<T>::C, int);          \
  template ErrorValue CLUT<T>::readBinaryString(const std::string&, CLUT<T>::C, int); \
  template ErrorValue CLUT<T>::readBinaryStream(std::istream&, CLUT<T>::C, int);      \
  template ErrorValue CLUT<T>::write_lustre(std::string);                             \
  template ErrorValue CLUT<T>::writeBinaryString(std::string&);                       \
  template ErrorValue CLUT<T>::writeBinaryStream(std::ostream&);

CLUT_FOR_EACH_RGB(CLUT_INSTANTIATE_BINARY)
