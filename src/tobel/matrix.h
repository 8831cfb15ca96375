#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "tobel/AOI.h"
#include "tobel/MemBuffer.h"
#include "tobel/MemLayout.h"

class ErrorValue;

namespace Kova::Memory {
class MemAllocator;
}

namespace Tobel {

class Alignment;
class MatrixMemDescriptor;
template <class T>
class vec;

// Two-dimensional array of T stored line after line in one block, each line
// followed by padding, with an area of interest (AOI) to which the element
// operations apply. Copies and views share the block through a counted
// descriptor and never copy elements.
//
// Compiled for unsigned char, signed char, short, unsigned short, int,
// unsigned int, float, double, half, long long and unsigned long long.
//
// Messages print sizes columns first ("%ldx%ld" = columns x lines).
template <class T>
class matrix {
 public:
  // Empty: every member zero, no descriptor.
  matrix();
  // A view of src's AOI, which becomes the whole of the new matrix.
  matrix(const matrix& src);
  // Allocated by initialize when dy > 0 and dx > 0, otherwise empty (the
  // alignment is then not looked at). Throws ErrorValue.
  matrix(int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator);
  // A view of the rectangle aoi of src's AOI; throws as map does.
  matrix(const matrix& src, const AOI& aoi);
  // A view of a caller's buffer; throws as map does.
  matrix(int32_t dy, int32_t dx, MemBuffer buffer);
  // Re-targets this matrix as a view of src's AOI, like map(src).
  matrix& operator=(const matrix& src);
  virtual ~matrix();

  // Drops this matrix's share of its block and zeroes the geometry.
  virtual void release();

  // Allocates a new block laid out by the alignment; throws ErrorValue.
  void initialize(int32_t dy, int32_t dx, Alignment align, Kova::Memory::MemAllocator& allocator);
  // Keeps the matrix when it already has the size (whatever the alignment),
  // refuses while an AOI is set, reallocates otherwise; returns the failure.
  ErrorValue adjust(int32_t dy, int32_t dx, Alignment align, Kova::Memory::MemAllocator& allocator);
  // adjust that throws its failure with its source position in front.
  bool adjustOrThrow(int32_t dy, int32_t dx, Alignment align, Kova::Memory::MemAllocator& allocator);

  // Views; none of them copies or allocates element memory.
  bool map(const matrix& src);
  bool map(const matrix& src, const AOI& aoi);
  bool map(int32_t dy, int32_t dx, MemBuffer buffer);
  // A view of the centred rectangle of dy lines and dx columns.
  matrix caoi(int32_t dy, int32_t dx) const;
  matrix view(AOI aoi) const;
  matrix view(int32_t y, int32_t dy, int32_t x, int32_t dx) const;

  // Narrows the AOI to a rectangle of the whole matrix; throws ErrorValue
  // when an AOI is already set or the rectangle is not inside.
  bool setAOI(const AOI& aoi);
  int resetAOI();
  // True when the matrix is not empty and its AOI differs from the whole.
  bool isAOISet() const;

  int32_t aoiOffs() const { return m_aoi_offs; }
  int32_t aoiLineLen() const;
  // Bytes of the block behind the AOI.
  int32_t bytesAfterAOI() const;
  // Further lines that fit behind the AOI; a last line that lacks at most
  // padding bytes counts. 0 for a matrix without line length.
  int32_t linesAfterAOI(int32_t padding) const;
  int32_t linesAfterAOI() const { return linesAfterAOI(m_aoi_offs); }
  uint64_t elementsAfterAOI() const;
  bool isInsideAOI(int32_t y, int32_t x) const;

  // First element of AOI line y (unchecked).
  T* line(int32_t y) const {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(m_aoi_memstart) + static_cast<ptrdiff_t>(y) * m_aoi_memlinelen);
  }
  // One pointer per AOI line.
  std::unique_ptr<T*[]> getLinePointers() const;
  const AOI& aoi() const { return m_aoi; }
  int32_t fullDx() const { return m_full_dx; }
  int32_t fullDy() const { return m_full_dy; }
  // The whole matrix, not its AOI.
  void memLayout(MemLayout& out) const;
  // Zeroes every geometry member; the descriptor stays.
  void clearGeometry();
  const std::shared_ptr<MatrixMemDescriptor>& descriptor() const { return m_descriptor; }

  // Element operations on the AOI; line padding is never touched.
  void zero();
  void fill(T value);
  // Sets every AOI element outside rect (AOI coordinates, clipped) to value.
  void fillOutsideAOI(const AOI& rect, T value);
  // Integer types wrap; half subtracts in single precision.
  matrix& operator-=(T value);
  // Value-weighted mean line and column of the AOI; NaN when the values sum to 0.
  std::pair<double, double> centroid() const;

  // Statistics of the AOI, summed in double in line order. An empty AOI
  // throws ErrorValue. The variance is the sample variance (divisor n - 1),
  // taken about the mean in a second pass so that flat planes give 0.
  double AverageOf_d() const;
  double VarianceOf_d() const;
  double StdDevOf_d() const;
  // Extremes in T's own comparison: a NaN never replaces the current value.
  T MaxOf() const;
  T MinOf() const;
  // Equal AOI sizes and equal elements (IEEE comparison for floating types);
  // positions, padding and memory play no part.
  bool operator==(const matrix& other) const;
  // The geometry members, printed to standard output.
  void PrintMatrixVars(const char* title) const;
  // The printf conversion of one element.
  static const char* printfFormat();

  // Text form of the AOI: one line per AOI line, each element followed by
  // one blank. The format is one conversion of one element (null: the type's
  // default). The default reading conversions refuse values outside T's
  // range; write errors of the stream are reported.
  ErrorValue fwriteASCII(FILE* fout, const char* format) const;
  ErrorValue freadASCII(FILE* fin, const char* format);
  ErrorValue readASCII(std::string fileName, const char* format);
  ErrorValue writeASCII(std::string fileName, const char* format) const;

  // Element transforms on the AOI. The LUT operations serve unsigned char
  // (256 entries) and unsigned short (65536 entries) and throw ErrorValue for
  // every other type or length; applyLUTs32 takes 32 LUTs, AOI column j using
  // LUT j % 32. ln and log10 serve float and double and throw for the other
  // types without touching the AOI.
  void applyLUT(const vec<T>& lut);
  void applyLUTs32(const vec<T>* luts);
  void ln();
  void log10();
  // Regroups every AOI line read as groups of L elements: element k of every
  // group goes to the k-th block. Throws when the width is not a multiple of L.
  bool resort32(int32_t L);
  // Exchanges the bytes of 2-byte elements; nothing for 1-byte elements;
  // throws ErrorValue for wider ones.
  void swapBytes();
  // New matrices owning their memory: the AOI turned a quarter turn
  // counter-clockwise, and the AOI with lines and columns exchanged.
  matrix rotate() const;
  matrix transpose() const;

  // Element-wise scalar operators on the AOI: integers wrap, half computes
  // in float. An integer division by 0 throws before any element changes.
  void add(T value);
  void divide(T value);
  // e <- value - e
  void subtractFrom(T value);
  void multiply(T value);
  // Integers shift by n modulo their width in bits (32 up to 32-bit types);
  // floating types divide by 2^(n % 32).
  void shiftRight(int n);

  // Outline of rect (AOI coordinates, clamped to the AOI) of thickness rings;
  // along a line an element at column c is written when pattern & c is
  // non-zero, along an edge when pattern & line is.
  void drawRect(const AOI& rect, T value, uint32_t pattern, int32_t thickness);
  // Synthetic patterns in AOI coordinates; computed values are stored by the
  // truncating element conversion.
  void fillCircle(double cy, double cx, double radius, T value);
  // A raised-cosine dot on a background of 0 (bright) or 65535 (dark); the
  // failure is returned.
  ErrorValue drawDot(double cy, double cx, double radius, bool bright, T* sum, int* count);
  void gaussSpot(double cy, double cx, double sigmaY, double sigmaX, double amplitude);
  void gaussSpotThresholded(double cy, double cx, double sigmaY, double sigmaX, double amplitude,
                            double threshold);
  void zonePlate(double cy, double cx, double amplitude, double k, double width);
  void horizontalRamp(T first, T last);

  int32_t m_full_dx = 0;
  int32_t m_full_dy = 0;
  int32_t m_full_offs = 0;
  T* m_full_memstart = nullptr;
  int32_t m_aoi_dx = 0;
  int32_t m_aoi_dy = 0;
  int32_t m_aoi_offs = 0;
  T* m_aoi_memstart = nullptr;
  int32_t m_aoi_memlinelen = 0;
  AOI m_aoi;

 private:
  void releaseShare();
  void allocateBlock(int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator);
  // Makes this matrix a whole view of dy lines of dx elements from memstart.
  void setWholeView(T* memstart, int32_t dy, int32_t dx, int32_t offs);
  void fillRun(T* start, int64_t count, T value);

  std::shared_ptr<MatrixMemDescriptor> m_descriptor;
};

}  // namespace Tobel
