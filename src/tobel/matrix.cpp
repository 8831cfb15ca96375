/*
 * Lays out, shares and narrows two-dimensional element memory. Each matrix holds one geometry for
 * the whole and one for its AOI, plus a counted share of a block. Allocation runs from initialize
 * through allocateBlock and computeLayout to setWholeView; the map functions share another
 * matrix's block or wrap a caller's buffer and end in setWholeView too. The element operations
 * then walk the AOI through line(), which relies on m_aoi_memstart and m_aoi_memlinelen agreeing.
 * Once setAOI has narrowed a matrix, resetAOI must come before the next setAOI.
 */
#include "tobel/matrix.h"

#include <Imath/half.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "base/LogFrontEnds.h"
#include "tobel/MatrixMemDescriptor.h"
#include "tobel/MemAllocator.h"

namespace Tobel {

namespace {

// Line offsets, line lengths and the result of bytesAfterAOI are int32_t, so larger blocks could
// not be described.
constexpr int64_t kMaxBlockBytes = INT32_MAX;

char* bytePointer(void* p) { return static_cast<char*>(p); }

// Integers are subtracted in their unsigned type, where passing either end wraps instead of being
// undefined: unsigned char 5 - 10 gives 251, int INT_MIN - 1 gives INT_MAX.
template <class T>
T wrappingDifference(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
  } else if constexpr (std::is_same_v<T, Imath::half>) {
    return T(static_cast<float>(a) - static_cast<float>(b));
  } else {
    return a - b;
  }
}

// The line layout of an allocation, in 64 bits so that oversized requests
// are seen before anything is allocated.
struct BlockLayout {
  int64_t bps = 0;
  int64_t offs = 0;
  int64_t lines = 0;
  int64_t bytes = 0;
};

// Needs scanlinestart to be a power of two, since the mask -s rounds correctly only then. With dx
// = 20, one-byte elements, scanlinestart 32 and no padding, r is 20 and bps is (20 + 20 + 31) &
// -32 = 64, which leaves offs = 44.
BlockLayout computeLayout(int32_t dy, int32_t dx, int64_t elemSize, const Alignment& align) {
  BlockLayout layout;
  const int64_t b = static_cast<int64_t>(dx) * elemSize;
  // Padding is raised to whole elements: 5 bytes become 8 for 4-byte elements.
  const int64_t p = align.linepadding <= 0 ? 0 : (align.linepadding + elemSize - 1) / elemSize * elemSize;
  const int64_t s = align.scanlinestart;
  const int64_t r = static_cast<int64_t>(static_cast<uint64_t>(b) % static_cast<uint64_t>(s));
  // The remainder, not the distance to the next multiple, goes in before rounding.
  const int64_t m = std::max(r, p);
  layout.bps = (b + m + s - 1) & -s;
  layout.offs = layout.bps - b;
  const int64_t n = align.linemultiple < 1 ? 1 : align.linemultiple;
  // A height that is already a multiple of n still gains a full group: with n = 4 both dy = 8 and
  // dy = 10 give 12 lines, and n = 1 adds one line.
  layout.lines = dy + n - dy % n + static_cast<int64_t>(align.extralines);
  // Negative spare lines must never leave the block short of the matrix's own lines.
  layout.lines = std::max<int64_t>(layout.lines, dy);
  // The imagestart - 1 spare bytes let allocateBlock move the first element up to its boundary
  // without running short at the end.
  layout.bytes = layout.bps * layout.lines + align.imagestart - 1;
  return layout;
}

}  // namespace

template <class T>
matrix<T>::matrix() = default;

// Writes through either matrix show in the other. resetAOI on the copy goes back to src's AOI, not
// to src's whole.
template <class T>
matrix<T>::matrix(const matrix& src) : m_descriptor(src.m_descriptor) {
  setWholeView(src.m_aoi_memstart, src.m_aoi.dy, src.m_aoi.dx, src.m_aoi_offs);
}

template <class T>
matrix<T>::matrix(int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator) {
  if (dy > 0 && dx > 0) initialize(dy, dx, align, allocator);
}

template <class T>
matrix<T>::matrix(const matrix& src, const AOI& aoi) {
  map(src, aoi);
}

template <class T>
matrix<T>::matrix(int32_t dy, int32_t dx, MemBuffer buffer) {
  map(dy, dx, buffer);
}

template <class T>
matrix<T>& matrix<T>::operator=(const matrix& src) {
  // Self-assignment is skipped because map(*this) would turn the current AOI into the new whole.
  if (&src != this) map(src);
  return *this;
}

template <class T>
matrix<T>::~matrix() {
  // Calls the non-virtual helper because a virtual release would not reach a derived class's
  // override from here.
  releaseShare();
}

template <class T>
void matrix<T>::release() {
  releaseShare();
}

template <class T>
void matrix<T>::releaseShare() {
  // Other matrices on the block keep the descriptor alive; it is destroyed with its last share.
  m_descriptor.reset();
  clearGeometry();
}

template <class T>
void matrix<T>::clearGeometry() {
  m_full_dx = m_full_dy = m_full_offs = 0;
  m_full_memstart = nullptr;
  m_aoi_dx = m_aoi_dy = m_aoi_offs = 0;
  m_aoi_memstart = nullptr;
  m_aoi_memlinelen = 0;
  m_aoi = AOI();
}

// Whole and AOI become the same rectangle, so isAOISet is false afterwards. Callers must make sure
// that offs + dx * sizeof(T) fits in 32 bits.
template <class T>
void matrix<T>::setWholeView(T* memstart, int32_t dy, int32_t dx, int32_t offs) {
  m_full_dx = m_aoi_dx = dx;
  m_full_dy = m_aoi_dy = dy;
  m_full_offs = m_aoi_offs = offs;
  m_full_memstart = m_aoi_memstart = memstart;
  m_aoi_memlinelen = static_cast<int32_t>(offs + static_cast<int64_t>(dx) * static_cast<int64_t>(sizeof(T)));
  m_aoi = AOI{0, dy, 0, dx};
}

template <class T>
void matrix<T>::initialize(int32_t dy, int32_t dx, Alignment align, Kova::Memory::MemAllocator& allocator) {
  try {
    allocateBlock(dy, dx, align, allocator);
  } catch (ErrorValue& error) {
    // With no lines or columns left, the element operations do nothing after a failed call.
    clearGeometry();
    error.append("Failed to initialize matrix of size %ldx%ld (alignment=%s,allocator=%s)", static_cast<long>(dx),
                 static_cast<long>(dy), align.toString().c_str(), allocator.name().c_str());
    logError("VendiIP::matrix<T>::initialize() : %s", error.message.c_str());
    // The error was caught by reference, so the text appended above travels on with it.
    throw;
  }
}

template <class T>
void matrix<T>::allocateBlock(int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator) {
  if (dy < 1 || dx < 1)
    throw ErrorValue("called with invalid image size %ldx%ld", static_cast<long>(dx), static_cast<long>(dy));
  const int64_t elemSize = sizeof(T);
  const BlockLayout layout = computeLayout(dy, dx, elemSize, align);
  if (elemSize > 1 && layout.bps % elemSize != 0)
    throw ErrorValue("bps is not a multiple of pixel size (bps=%ld, sizeof(T)=%zd", static_cast<long>(layout.bps),
                     sizeof(T));
  auto sizeFailure = [&] {
    return ErrorValue("allocating matrix of size %ldx%ld failed", static_cast<long>(dx), static_cast<long>(dy));
  };
  // Line offsets are 32-bit everywhere in the library: refuse what cannot be addressed.
  if (layout.bps > kMaxBlockBytes || layout.bytes > kMaxBlockBytes) throw sizeFailure();
  try {
    m_descriptor = std::make_shared<MatrixMemDescriptor>(static_cast<uint64_t>(layout.bytes), allocator);
  } catch (const std::bad_alloc&) {
    throw sizeFailure();
  }
  // Failure can show in two ways: bad_alloc while the descriptor is created, or a descriptor whose
  // m_mem is null.
  if (m_descriptor->m_mem == nullptr) throw sizeFailure();
  const uint64_t start = reinterpret_cast<uintptr_t>(m_descriptor->m_mem);
  const uint64_t boundary = static_cast<uint64_t>(align.imagestart);
  // Rounding up by division works for boundaries that are not powers of two. A start of 1003 with
  // boundary 16 gives 1018 / 16 = 63 and so 1008; the 5 skipped bytes come from the reserve in
  // computeLayout.
  T* first = reinterpret_cast<T*>(static_cast<uintptr_t>((start + boundary - 1) / boundary * boundary));
  setWholeView(first, dy, dx, static_cast<int32_t>(layout.offs));
  // Must follow setWholeView, which computes m_aoi_memlinelen.
  m_descriptor->m_layout = MemLayout{first, m_aoi_memlinelen, dy, dx, sizeof(T)};
}

template <class T>
ErrorValue matrix<T>::adjust(int32_t dy, int32_t dx, Alignment align, Kova::Memory::MemAllocator& allocator) {
  if (isAOISet()) return ErrorValue("can't adjust matrix size while AOI is set");
  if (dx == m_full_dx && dy == m_full_dy) return ErrorValue();
  // The old share goes before the new block is requested, so the elements are lost and a failed
  // allocation leaves the matrix empty. A size without lines or columns also ends empty, but
  // counts as success.
  release();
  if (dy > 0 && dx > 0) {
    try {
      initialize(dy, dx, align, allocator);
    } catch (const ErrorValue& error) {
      return error;
    }
  }
  return ErrorValue();
}

template <class T>
bool matrix<T>::adjustOrThrow(int32_t dy, int32_t dx, Alignment align, Kova::Memory::MemAllocator& allocator) {
  ErrorValue result = adjust(dy, dx, align, allocator);
  if (result.isError) {
    result.append(result.code, "called by %s:%d", "VendiMatrix", 231);
    throw result;
  }
  return true;
}

// An AOI equal to the whole counts as not set, so setAOI with the full rectangle does not block a
// later setAOI.
template <class T>
bool matrix<T>::isAOISet() const {
  const bool notEmpty = (m_aoi.dx > 0 && m_aoi.dy > 0) || (m_full_dx > 0 && m_full_dy > 0);
  const bool narrowed = m_aoi.x != 0 || m_aoi.y != 0 || m_aoi.dx != m_full_dx || m_aoi.dy != m_full_dy;
  return notEmpty && narrowed;
}

template <class T>
bool matrix<T>::map(const matrix& src) {
  if (&src == this) {
    // Mapping onto itself: read the source before this matrix is released.
    const matrix snapshot(src);
    // The snapshot holds its own share, so the block survives the release inside this call.
    return map(snapshot);
  }
  release();
  m_descriptor = src.m_descriptor;
  setWholeView(src.m_aoi_memstart, src.m_aoi.dy, src.m_aoi.dx, src.m_aoi_offs);
  return true;
}

template <class T>
bool matrix<T>::map(const matrix& src, const AOI& area) {
  // The rectangle may be this matrix's own AOI, which the release clears.
  const AOI aoi = area;
  if (&src == this) {
    const matrix snapshot(src);
    return map(snapshot, aoi);
  }
  // Runs before the check, so a rejected rectangle leaves this matrix empty.
  release();
  // Coordinates count from src's AOI. The 64-bit sums keep a large x + dx from wrapping to a value
  // that looks inside.
  const bool inside = aoi.dx > 0 && aoi.dy > 0 && src.m_aoi.dx > 0 && src.m_aoi.dy > 0 && aoi.x >= 0 &&
                      static_cast<int64_t>(aoi.x) + aoi.dx <= src.m_aoi.dx && aoi.y >= 0 &&
                      static_cast<int64_t>(aoi.y) + aoi.dy <= src.m_aoi.dy;
  if (!inside)
    throw ErrorValue("map: AOI %s is empty or outside of matrix of size %ldx%ld", aoi.toString().c_str(),
                     static_cast<long>(src.m_aoi.dx), static_cast<long>(src.m_aoi.dy));
  m_descriptor = src.m_descriptor;
  const int64_t elemSize = sizeof(T);
  T* start = reinterpret_cast<T*>(bytePointer(src.m_aoi_memstart) +
                                  static_cast<ptrdiff_t>(aoi.y) * src.m_aoi_memlinelen + aoi.x * elemSize);
  // The columns left out become padding, so the line length stays src's. For 2-byte elements, 100
  // columns with offs 8 make 208 bytes; a view of 30 columns gets offs 8 + 140 = 148, and 60 + 148
  // is 208 again.
  const int64_t offs = src.m_aoi_offs + (static_cast<int64_t>(src.m_aoi_dx) - aoi.dx) * elemSize;
  setWholeView(start, aoi.dy, aoi.dx, static_cast<int32_t>(offs));
  return true;
}

template <class T>
bool matrix<T>::map(int32_t dy, int32_t dx, MemBuffer buffer) {
  release();
  // Three lines of ten one-byte elements with offs = -2 start 8 bytes apart, so imgsize is 24, but
  // the last line spans bytes 16 to 25 and 26 bytes are needed.
  const int64_t lineLength = static_cast<int64_t>(dx) * static_cast<int64_t>(sizeof(T)) + buffer.offs;
  const int64_t imgsize = static_cast<int64_t>(dy) * lineLength;
  // With negative padding the lines overlap and the last one reaches past imgsize.
  const int64_t needed = dy > 0 && dx > 0 ? imgsize - std::min<int32_t>(buffer.offs, 0) : imgsize;
  if (needed < 0 || static_cast<uint64_t>(needed) > buffer.size)
    throw ErrorValue("Tobel::matrix<T>::map : failed, since buffer is to small (imgsize=%zd,bufsize=%zd)",
                     static_cast<ssize_t>(imgsize), static_cast<ssize_t>(buffer.size));
  // The line length has its own check because zero lines need no bytes, yet setWholeView still
  // narrows the length to 32 bits.
  if (needed > kMaxBlockBytes || lineLength > kMaxBlockBytes)
    throw ErrorValue("Tobel::matrix<T>::map : failed, since image size exceeds 2^31-1 bytes (imgsize=%zd)",
                     static_cast<ssize_t>(imgsize));
  try {
    m_descriptor = std::make_shared<MatrixMemDescriptor>(buffer.memstart, buffer.size);
  } catch (const std::bad_alloc&) {
    clearGeometry();
    throw ErrorValue("creating of mapping memory descriptor failed");
  }
  setWholeView(static_cast<T*>(buffer.memstart), dy, dx, buffer.offs);
  m_descriptor->m_layout = MemLayout{buffer.memstart, m_aoi_memlinelen, dy, dx, sizeof(T)};
  return true;
}

// An odd remainder puts the extra element after the rectangle: 50 of 101 columns start at 25. A
// rectangle larger than the AOI is not cut down; map rejects it with ErrorValue.
template <class T>
matrix<T> matrix<T>::caoi(int32_t dy, int32_t dx) const {
  const AOI centred{static_cast<int32_t>((int64_t{m_aoi.dy} - dy) / 2), dy,
                    static_cast<int32_t>((int64_t{m_aoi.dx} - dx) / 2), dx};
  logDebug("matrix<T>::caoi(%ld,%ld) on image size %ldx%ld -> AOI %s", static_cast<long>(dy), static_cast<long>(dx),
           static_cast<long>(m_aoi.dx), static_cast<long>(m_aoi.dy), centred.toString().c_str());
  return matrix(*this, centred);
}

template <class T>
matrix<T> matrix<T>::view(AOI aoi) const {
  return matrix(*this, aoi);
}

template <class T>
matrix<T> matrix<T>::view(int32_t y, int32_t dy, int32_t x, int32_t dx) const {
  return matrix(*this, AOI{y, dy, x, dx});
}

// Every check comes before the first assignment, so a throw leaves the current AOI as it was.
template <class T>
bool matrix<T>::setAOI(const AOI& aoi) {
  if (isAOISet()) throw ErrorValue("Tobel::matrix::setAOI() aoi already set");
  const bool inside = aoi.dx > 0 && aoi.dy > 0 && m_full_dx > 0 && m_full_dy > 0 && aoi.x >= 0 &&
                      static_cast<int64_t>(aoi.x) + aoi.dx <= m_full_dx && aoi.y >= 0 &&
                      static_cast<int64_t>(aoi.y) + aoi.dy <= m_full_dy;
  if (!inside)
    throw ErrorValue("Tobel::matrix::setAOI() : AOI %s is empty or outside of matrix of size %ldx%ld",
                     aoi.toString().c_str(), static_cast<long>(m_full_dx), static_cast<long>(m_full_dy));
  const int64_t elemSize = sizeof(T);
  const int64_t lineLength = m_full_dx * elemSize + m_full_offs;
  m_aoi = aoi;
  m_aoi_dx = aoi.dx;
  m_aoi_dy = aoi.dy;
  m_aoi_offs = static_cast<int32_t>(m_full_offs + (static_cast<int64_t>(m_full_dx) - aoi.dx) * elemSize);
  m_aoi_memstart = reinterpret_cast<T*>(bytePointer(m_full_memstart) + aoi.y * lineLength + aoi.x * elemSize);
  m_aoi_memlinelen = static_cast<int32_t>(lineLength);
  return true;
}

template <class T>
int matrix<T>::resetAOI() {
  m_aoi_memstart = m_full_memstart;
  m_aoi_dx = m_full_dx;
  m_aoi_dy = m_full_dy;
  m_aoi_offs = m_full_offs;
  // Must follow the copies above, because aoiLineLen reads m_aoi_offs and m_aoi_dx.
  m_aoi_memlinelen = aoiLineLen();
  m_aoi = AOI{0, m_full_dy, 0, m_full_dx};
  return 0;
}

template <class T>
int32_t matrix<T>::aoiLineLen() const {
  return static_cast<int32_t>(m_aoi_offs + static_cast<int64_t>(m_aoi_dx) * static_cast<int64_t>(sizeof(T)));
}

template <class T>
int32_t matrix<T>::bytesAfterAOI() const {
  if (m_aoi_memstart == nullptr || m_aoi_dy == 0 || m_aoi_dx == 0) return 0;
  // The end lies dy full line lengths past the start, so the last line's padding counts as used.
  // In a 1000-byte block with 100-byte lines, three AOI lines starting at byte 20 end at 320 and
  // leave 680.
  const char* aoiEnd = bytePointer(m_aoi_memstart) + static_cast<ptrdiff_t>(m_aoi.dy) * m_aoi_memlinelen;
  const char* blockEnd = nullptr;
  if (m_descriptor && m_descriptor->m_mem != nullptr)
    blockEnd = bytePointer(m_descriptor->m_mem) + m_descriptor->m_size;
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(blockEnd) - reinterpret_cast<intptr_t>(aoiEnd));
}

template <class T>
int32_t matrix<T>::linesAfterAOI(int32_t padding) const {
  const int64_t length = m_aoi_memlinelen;
  if (length <= 0) return 0;
  const int64_t bytes = bytesAfterAOI();
  const int64_t q = bytes / length;
  const int64_t r = bytes - q * length;
  // The last line may do without its padding: with length 100, padding 20 and 280 bytes left, q is
  // 2 and r is 80, which is enough for a third line.
  return static_cast<int32_t>(r >= length - padding ? q + 1 : q);
}

template <class T>
uint64_t matrix<T>::elementsAfterAOI() const {
  return static_cast<uint64_t>(static_cast<int64_t>(bytesAfterAOI())) / sizeof(T);
}

template <class T>
bool matrix<T>::isInsideAOI(int32_t y, int32_t x) const {
  return y >= 0 && y < m_aoi.dy && x >= 0 && x < m_aoi.dx;
}

// The caller owns the array, but its pointers lead into the block without holding a share of it.
template <class T>
std::unique_ptr<T*[]> matrix<T>::getLinePointers() const {
  const int32_t lines = std::max(m_aoi.dy, 0);
  std::unique_ptr<T*[]> pointers(new T*[lines]);
  for (int32_t i = 0; i < lines; ++i) pointers[i] = line(i);
  return pointers;
}

template <class T>
void matrix<T>::memLayout(MemLayout& out) const {
  // Built from this matrix's geometry, because the descriptor's m_layout describes the block as
  // first set up, not a narrower view of it.
  out = MemLayout{m_full_memstart,
                  static_cast<int32_t>(m_full_dx * static_cast<int64_t>(sizeof(T)) + m_full_offs), m_full_dy,
                  m_full_dx, sizeof(T)};
}

template <class T>
void matrix<T>::zero() {
  if (m_aoi.dx <= 0) return;
  const size_t bytes = static_cast<size_t>(m_aoi.dx) * sizeof(T);
  // Clears line by line because a view's padding holds other columns of the matrix it was taken
  // from.
  for (int32_t y = 0; y < m_aoi.dy; ++y) std::memset(line(y), 0, bytes);
}

template <class T>
void matrix<T>::fillRun(T* start, int64_t count, T value) {
  if (count > 0) std::fill(start, start + count, value);
}

template <class T>
void matrix<T>::fill(T value) {
  // Negative zero passes this test too and is stored as +0.0, while NaN goes through fillRun.
  if (static_cast<double>(value) == 0.0) {
    zero();
    return;
  }
  for (int32_t y = 0; y < m_aoi.dy; ++y) fillRun(line(y), m_aoi.dx, value);
}

template <class T>
void matrix<T>::fillOutsideAOI(const AOI& rect, T value) {
  const int64_t lines = m_aoi.dy;
  const int64_t columns = m_aoi.dx;
  if (lines <= 0 || columns <= 0) return;
  // The rectangle clipped to the AOI; a rectangle wholly outside leaves nothing to spare.
  const int64_t y0 = std::clamp<int64_t>(rect.y, 0, lines);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(rect.y) + rect.dy - 1, lines - 1);
  const int64_t x0 = std::clamp<int64_t>(rect.x, 0, columns);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(rect.x) + rect.dx - 1, columns - 1);
  // For a rectangle left of the AOI, such as x = -5 and dx = 3, x1 is -3; without the max the fill
  // would start before the row.
  const int64_t rightStart = std::max(x1 + 1, x0);
  for (int64_t y = 0; y < lines; ++y) {
    T* row = line(static_cast<int32_t>(y));
    if (y < y0 || y > y1) {
      fillRun(row, columns, value);
    } else {
      fillRun(row, x0, value);
      fillRun(row + rightStart, columns - rightStart, value);
    }
  }
}

// value is a copy, so passing an element of this matrix subtracts its old value throughout.
template <class T>
matrix<T>& matrix<T>::operator-=(T value) {
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) row[x] = wrappingDifference(row[x], value);
  }
  return *this;
}

// Coordinates count from the AOI's corner: a single line holding 1 and 3 gives column 3 / 4 =
// 0.75. An empty AOI gives 0/0, so both results are NaN.
template <class T>
std::pair<double, double> matrix<T>::centroid() const {
  double lineMoment = 0.0;
  double columnMoment = 0.0;
  double sum = 0.0;
  for (int32_t y = 0; y < m_aoi.dy; ++y) {
    const T* row = line(y);
    for (int32_t x = 0; x < m_aoi.dx; ++x) {
      const double v = static_cast<double>(row[x]);
      lineMoment += y * v;
      sum += v;
      columnMoment += x * v;
    }
  }
  return {lineMoment / sum, columnMoment / sum};
}

// The member templates are defined in source files, so a new element type links only after it is
// instantiated here and for the members defined elsewhere.
template class matrix<unsigned char>;
template class matrix<signed char>;
template class matrix<short>;
template class matrix<unsigned short>;
template class matrix<int>;
template class matrix<unsigned int>;
template class matrix<float>;
template class matrix<double>;
template class matrix<Imath::half>;
template class matrix<long long>;
template class matrix<unsigned long long>;

}  // namespace Tobel
