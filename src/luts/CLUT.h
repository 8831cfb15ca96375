#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/ErrorValue.h"
#include "luts/LutFileLimits.h"
#include "luts/RgbTriple.h"

// The component type of a lattice element: C for RgbTriple<C>, the element
// itself for one-value lattices.
template <typename T>
struct CLUTComponent {
  using type = T;
};
template <typename C>
struct CLUTComponent<RgbTriple<C>> {
  using type = C;
};

// A cubic 3D lookup table of N x N x N points. The point (i, j, k) is
// m_rows[i * N + j][k]: k runs fastest in memory. The readers give i the red,
// j the green and k the blue input index.
//
// Instances: RgbTriple of unsigned short, int and double, and int32_t (one
// value per point, used by the addressing self-test only).
template <typename T>
class CLUT {
 public:
  using C = typename CLUTComponent<T>::type;

  CLUT() = default;
  ~CLUT();
  // Copies own their storage; nothing is shared with the source.
  CLUT(const CLUT& other);
  CLUT& operator=(const CLUT& other);

  // New size n with zeroed points; the current size keeps the values. Throws
  // std::bad_alloc (leaving the lattice empty) when n is negative or too large.
  void resize(int n);
  void fill(const T& value);
  // Rescales every component from m_bits to bits. A lattice without a known
  // depth (m_bits 0) only records the new depth; depths outside 1..31 are ignored.
  void setBitDepth(int bits);

  // .cube files: 33 points per axis over the domain 0..1, values from 0 to 1
  // scaled to maxValue. Every failure is returned: a file that cannot be
  // opened or is too large as the file readers say it, a file or lattice of
  // the wrong structure with kCubeRefused (the lattice is then incomplete),
  // whose message names the file (readCubeFile), the line or size found and
  // what the reader takes. Clipped values come back with kCubeValuesClipped
  // beside a complete lattice: a warning, not a failure.
  ErrorValue readCubeFile(std::string path, C maxValue);
  ErrorValue read_cube(std::istream& in, C maxValue);
  // Codes of the .cube reader's results; user kinds of ErrorValue that the
  // application's own kinds leave free.
  static constexpr int kCubeRefused = 16;
  static constexpr int kCubeValuesClipped = 17;

  // Lustre mesh files ("Mesh e b" or "Mesh N:n b" and N^3 triples, blue fastest;
  // keyword lines may follow the triples, further values may not). A caller
  // that takes no mesh above largestMesh points per axis has a file too large
  // for that mesh refused before it is read.
  ErrorValue readLustreFile(std::string path, C maxValue, int largestMesh = LutFileLimits::kLargestLustreMesh);
  ErrorValue readLustreString(const std::string& text, C maxValue);
  ErrorValue read_lustre(std::istream& in, C maxValue);

  // Plain mesh file ("3DMESH"); the two trailing arguments do not change the output.
  ErrorValue writeToFile(std::string path, int unused, C unusedValue);
  ErrorValue writeToString(std::string& out, int unused, C unusedValue);
  ErrorValue writeToStream(std::ostream& out, int unused, C unusedValue);
  // Hardware mesh file ("3DMESHHW") with values scaled from maxValue to outputBits.
  ErrorValue write_lustre(std::string path, int outputBits, C maxValue);
  ErrorValue write3dMeshHwString(std::string& out, int outputBits, C maxValue);
  ErrorValue write3dMeshHwStream(std::ostream& out, int outputBits, C maxValue);

  // Nucoda cube file and plain integer table, values scaled from maxValue.
  ErrorValue write_nucoda(std::string path, C maxValue);
  ErrorValue writeNucodaString(std::string& out, C maxValue);
  ErrorValue writeNucodaStream(std::ostream& out, C maxValue);
  ErrorValue writeIntegerTableFile(std::string path, C maxValue);
  ErrorValue writeIntegerTableString(std::string& out, C maxValue);
  ErrorValue writeIntegerTableStream(std::ostream& out, C maxValue);

  // Raw binary lattice: m_data as held in memory, no header.
  ErrorValue readBinaryFile(std::string path, C bitDepth, int n);
  ErrorValue readBinaryString(const std::string& data, C bitDepth, int n);
  ErrorValue readBinaryStream(std::istream& in, C bitDepth, int n);
  ErrorValue write_lustre(std::string path);
  ErrorValue writeBinaryString(std::string& out);
  ErrorValue writeBinaryStream(std::ostream& out);

  // Self-test of the lattice addressing on a lattice of 32-bit integers,
  // reporting to standard output.
  static ErrorValue selftest(int n);
  static ErrorValue runSelftests();

  T* m_data = nullptr;
  T** m_rows = nullptr;
  int m_size = 0;
  int m_bits = 0;

 private:
  void release();
  void zeroPoints();
  int64_t pointCount() const { return static_cast<int64_t>(m_size) * m_size * m_size; }
};
