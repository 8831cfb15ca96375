/*
 * Builds an image out of separate colour planes, either by allocating them or by sharing the
 * memory of planes that exist elsewhere. The colour count is set only once all planes are in
 * place, and a failed build falls back to an empty image. The view-making overloads of map end in
 * mapPlanes, which releases the old planes first, so sources that belong to the image itself are
 * held through temporary views. Allocation runs from adjust or a constructor into the overload of
 * map that takes sizes. Pixels are copied only by the copy functions and duplicate, through
 * matcopy and matcopy_limited.
 */
#include "tobel/img.h"

#include <Imath/half.h>

#include <functional>
#include <new>
#include <string>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/StringFunctions.h"
#include "tobel/MatrixSizeCheck.h"
#include "tobel/MemAllocator.h"
#include "tobel/ReportError.h"
#include "tobel/matcopy.h"

namespace Tobel {

template <class T>
img<T>::img() = default;

template <class T>
img<T>::img(const img& src) {
  map(src);
}

template <class T>
img<T>::img(const img& src, const AOI& aoi) {
  map(src, aoi);
}

template <class T>
img<T>::img(const img& src, const COI& coi) {
  map(src, coi);
}

// A null pointer among the arguments is not skipped: map throws ErrorValue for it, so construction
// fails instead of yielding fewer colours.
template <class T>
img<T>::img(const matrix<T>* m0, const matrix<T>* m1, const matrix<T>* m2, const matrix<T>* m3) {
  const matrix<T>* m[] = {m0, m1, m2, m3};
  map(m, 4);
}

template <class T>
img<T>::img(const matrix<T>* m0, const matrix<T>* m1, const matrix<T>* m2) {
  const matrix<T>* m[] = {m0, m1, m2};
  map(m, 3);
}

template <class T>
img<T>::img(const matrix<T>* m0, const matrix<T>* m1) {
  const matrix<T>* m[] = {m0, m1};
  map(m, 2);
}

template <class T>
img<T>::img(const matrix<T>* m0) {
  // The parameter itself serves as an array of one pointer. That is enough, because map keeps
  // copies of the matrices and not the pointers.
  map(&m0, 1);
}

template <class T>
img<T>::img(int32_t dc, int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator) {
  const Alignment checked(align);
  map(dc, dy, dx, checked, allocator);
}

template <class T>
img<T>::img(const matrix<T>* const* m, int32_t n) {
  map(m, n);
}

// Planes and AOI come from src, but its alignment does not: mapPlanes resets that to the library
// default and leaves it there.
template <class T>
img<T>& img<T>::operator=(const img& src) {
  if (&src != this) map(src);
  return *this;
}

template <class T>
img<T>::~img() = default;

// Plane 0 stands for the whole image. The guard on m_dc keeps an empty image from indexing an
// empty vector.
template <class T>
int32_t img<T>::dy() const {
  return m_dc < 1 ? 0 : m_planes[0].m_aoi.dy;
}

template <class T>
int32_t img<T>::dx() const {
  return m_dc < 1 ? 0 : m_planes[0].m_aoi.dx;
}

template <class T>
ImgSize img<T>::size() const {
  return ImgSize{m_dc, dy(), dx()};
}

// An image that fits keeps its planes, even if it is a view, and later writes then land in the
// shared memory. Views carry the default alignment, so they fit only when that one is asked for.
// Otherwise the old planes are given up before the new ones are allocated, so a failure leaves the
// image empty.
template <class T>
void img<T>::adjust(int32_t dc, int32_t dy, int32_t dx, const Alignment& align,
                    Kova::Memory::MemAllocator& allocator) {
  // Called for every frame: an image that already fits costs two compares.
  if (!m_reserved && dc == m_dc && dy == this->dy() && dx == this->dx() && !(align != m_align)) return;
  if (&align == &m_align) {
    // The release resets this image's own alignment: keep the requested one.
    const Alignment requested(align);
    adjust(dc, dy, dx, requested, allocator);
    return;
  }
  try {
    release();
    const Alignment checked(align);
    // With a size below one, map returns without making planes, and the image stays as empty as
    // release left it.
    map(dc, dy, dx, checked, allocator);
  } catch (ErrorValue& error) {
    // The error is caught by reference and passed on by the bare throw, so callers see this
    // context too. A failure inside map was already reported there, so one error can be logged at
    // several levels.
    error.append("Failed to adjust image to %ldx%ldx%ld (alignment=%s allocator=%s)", static_cast<long>(dx),
                 static_cast<long>(dy), static_cast<long>(dc), align.toString().c_str(), allocator.name().c_str());
    reportError(error.message);
    throw;
  }
}

template <class T>
ErrorValue img<T>::tryAdjust(int32_t dc, int32_t dy, int32_t dx, const Alignment& align,
                             Kova::Memory::MemAllocator& allocator) {
  try {
    // Copying inside the try means that an ErrorValue raised for the alignment is returned as
    // well.
    const Alignment checked(align);
    adjust(dc, dy, dx, checked, allocator);
  } catch (const ErrorValue& error) {
    return error;
  }
  // A default-constructed ErrorValue stands for success.
  return ErrorValue();
}

// Sizes below one end the call before anything changes, existing planes included, which is why
// adjust releases them itself.
template <class T>
void img<T>::map(int32_t dc, int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator) {
  if (dc <= 0 || dy <= 0 || dx <= 0) return;
  try {
    // Planes left from before would otherwise stand in front of the new ones.
    m_planes.clear();
    m_aoi = AOI{0, dy, 0, dx};
    // Running out of memory becomes an ErrorValue here, because the outer handler, which releases
    // the planes and adds the size, catches only that type.
    try {
      reservePlanes(dc, "performance warning in map(dc,dy,dx,align,alloc): img(%ld) capacity = %ld");
      for (int32_t c = 0; c < dc; ++c) {
        m_planes.emplace_back();
        m_planes.back().adjustOrThrow(dy, dx, align, allocator);
      }
    } catch (const std::bad_alloc& exception) {
      throw ErrorValue("bad alloc: %s", exception.what());
    }
    // Set after the loop because the guards and loops of this class trust m_dc as the number of
    // planes they may index.
    m_dc = dc;
    m_reserved = false;
    m_align = align;
  } catch (ErrorValue& error) {
    // Planes made before the failure are given up at once.
    release();
    error.append("Failed to initialize %ldx%ldx%ldx image", static_cast<long>(dx), static_cast<long>(dy),
                 static_cast<long>(dc));
    reportError(error.message);
    throw;
  }
}

// Dropping a plane ends only this image's hold on the memory; other views of it stay usable. The
// vector keeps its capacity, which reservePlanes can notice later.
template <class T>
void img<T>::release() {
  m_planes.clear();
  setDefaultAlignment();
}

// Leaves m_planes alone, so a caller that wants an empty image has to clear the planes too, as
// release does.
template <class T>
void img<T>::setDefaultAlignment() {
  m_dc = 0;
  m_aoi = AOI();
  m_reserved = false;
  m_align = Alignment::libraryDefault();
}

// Reserving up front spares the vector from moving planes while they are added. After that the
// warning can only mean spare room: an image that held 4 planes and now maps 3 still has capacity
// for 4, so it logs 3 and 4.
template <class T>
void img<T>::reservePlanes(int32_t n, const char* warning) {
  if (m_planes.capacity() < static_cast<size_t>(n)) m_planes.reserve(n);
  if (m_planes.capacity() != static_cast<size_t>(n))
    logWarning(warning, static_cast<long>(n), static_cast<long>(m_planes.capacity()));
}

// addPlane must append exactly one plane per call, since m_dc is set to n without a look at the
// vector. A count below one gives an empty image and skips precheck. addPlane may throw after
// appending, because the handler clears whatever was added. context is a callable so that its text
// is formatted only on failure.
template <class T>
template <class Precheck, class AddPlane, class Context>
void img<T>::mapPlanes(int32_t n, const char* warning, const AOI& resultAoi, const Precheck& precheck,
                       const AddPlane& addPlane, const Context& context) {
  try {
    release();
    if (n < 1) return;
    precheck();
    reservePlanes(n, warning);
    for (int32_t i = 0; i < n; ++i) addPlane(i);
    m_dc = n;
    // Read after the release, so resultAoi must not refer to this image's own m_aoi. Callers pass
    // a local copy, a temporary or another image's AOI.
    m_aoi = resultAoi;
  } catch (ErrorValue& error) {
    release();
    error.append("%s", context().c_str());
    reportError(error.message);
    throw;
  }
}

// Compares addresses of matrix objects, not of pixels. A separate matrix that shares pixels with a
// plane gives false and needs no rescue, since it keeps the memory alive itself.
template <class T>
bool img<T>::viewsOwnPlane(const matrix<T>* m) const {
  if (m == nullptr || m_planes.empty()) return false;
  // The built-in operators give unspecified results for pointers into unrelated arrays, while
  // std::less_equal guarantees a total order.
  const std::less_equal<const matrix<T>*> notAfter;
  return notAfter(m_planes.data(), m) && !notAfter(m_planes.data() + m_planes.size(), m);
}

template <class T>
void img<T>::map(const img& src) {
  if (&src == this) {
    // The release would empty the source: map a view of it instead.
    const img snapshot(src);
    map(snapshot);
    return;
  }
  // Plane 0 is the yardstick for the others; it is looked up only if src has colours, as an empty
  // vector has no element 0.
  const matrix<T>* reference = src.m_dc > 0 ? &src.m_planes[0] : nullptr;
  mapPlanes(
      src.m_dc, "performance warning in map(img): img(%ld) capacity = %ld", src.m_aoi, [] {},
      [&](int32_t i) {
        const matrix<T>& plane = src.m_planes[i];
        // The size test may follow the append, because a throw makes mapPlanes clear the planes
        // again.
        m_planes.push_back(plane);
        if (!detail::sameAOISize(plane, *reference)) throw ErrorValue("img<T>::map(img) : inconsistent image sizes");
      },
      [&] { return formatString("Failed to map img on  img of dimensions %s", src.size().toString().c_str()); });
}

template <class T>
void img<T>::map(const img& src, const AOI& area) {
  // The rectangle may be this image's own AOI, which the release clears.
  const AOI aoi = area;
  if (&src == this) {
    const img snapshot(src);
    map(snapshot, aoi);
    return;
  }
  const matrix<T>* reference = src.m_dc > 0 ? &src.m_planes[0] : nullptr;
  mapPlanes(
      src.m_dc, "performance warning in map(img,aoi): img(%ld) capacity = %ld", aoi, [] {},
      [&](int32_t i) {
        const matrix<T>& plane = src.m_planes[i];
        m_planes.emplace_back();
        m_planes.back().map(plane, aoi);
        // This compares the source planes with each other, not the cut-outs just made from them.
        if (!detail::sameAOISize(plane, *reference)) throw ErrorValue("img<T>::map(img) : inconsistent image sizes");
      },
      [&] {
        // The numbers in brackets are the last column and line of the rectangle: x = 10 with dx =
        // 5 gives 14.
        return formatString("Failed to map AOI %s (%ld,%ld) on img %s", aoi.toString().c_str(),
                            static_cast<long>(aoi.x) + aoi.dx - 1, static_cast<long>(aoi.y) + aoi.dy - 1,
                            src.size().toString().c_str());
      });
}

// Views coi.count neighbouring colours starting at coi.first. On a three-colour image, first = 1
// and count = 2 add up to 3 and pass, and plane 0 of the result shows colour 1; count = 3 adds up
// to 4 and throws. The sum is formed in 64 bits because it could overflow int32_t and slip past
// the test.
template <class T>
void img<T>::map(const img& src, const COI& coi) {
  if (&src == this) {
    const img snapshot(src);
    map(snapshot, coi);
    return;
  }
  mapPlanes(
      coi.count, "performance warning in map(img,coi): img(%ld) capacity = %ld", src.m_aoi,
      [&] {
        // A negative first colour would name a plane before the source's first.
        if (coi.first < 0 || static_cast<int64_t>(coi.first) + coi.count > src.m_dc)
          throw ErrorValue("can't create COI(%ld,%ld) of image with only %ld color channels",
                           static_cast<long>(coi.first), static_cast<long>(coi.count), static_cast<long>(src.m_dc));
      },
      [&](int32_t i) {
        m_planes.emplace_back();
        m_planes.back().map(src.m_planes[coi.first + i]);
        if (!detail::sameAOISize(src.m_planes[i], src.m_planes[0]))
          throw ErrorValue("img<T>::map(img) : inconsistent image sizes");
      },
      [&] {
        return formatString("Failed to map img on COI %s of img %s", coi.toString().c_str(),
                            src.size().toString().c_str());
      });
}

template <class T>
void img<T>::map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2, const AOI& area) {
  const AOI aoi = area;
  if (viewsOwnPlane(&m0) || viewsOwnPlane(&m1) || viewsOwnPlane(&m2)) {
    // The release would destroy the sources: map views of them instead.
    const matrix<T> v0(m0), v1(m1), v2(m2);
    map(v0, v1, v2, aoi);
    return;
  }
  const matrix<T>* m[] = {&m0, &m1, &m2};
  mapPlanes(
      3, "performance warning in map(m0,m1,m2,aoi): img(%ld) capacity = %ld", aoi, [] {},
      [&](int32_t i) {
        m_planes.emplace_back();
        m_planes.back().map(*m[i], aoi);
        if (i > 0 && !detail::sameAOISize(*m[i], m0))
          throw ErrorValue(i == 1 ? "img<T>::map(img) : inconsistent image sizes (m1)"
                                  : "img<T>::map(img) : inconsistent image sizes (m2)");
      },
      [&] {
        return formatString("Failed to map 3 matrixes on AOI %s of size %d x %d", aoi.toString().c_str(),
                            m0.m_aoi.dx, m0.m_aoi.dy);
      });
}

template <class T>
void img<T>::map(const matrix<T>* const* m, int32_t n) {
  if (m == nullptr || n < 1) {
    release();
    return;
  }
  // A single own plane among the sources is enough to replace the whole list by views, since
  // mapPlanes would destroy that plane before it is read.
  for (int32_t i = 0; i < n; ++i) {
    if (!viewsOwnPlane(m[i])) continue;
    std::vector<matrix<T>> views;
    std::vector<const matrix<T>*> pointers;
    // Without the reserve, a growing vector would move the views and leave the pointers taken
    // earlier dangling.
    views.reserve(n);
    for (int32_t k = 0; k < n; ++k) {
      // A null entry gets an empty filler matrix but stays null in the pointer list, so the nested
      // call rejects it as it would a directly passed one.
      views.push_back(m[k] != nullptr ? *m[k] : matrix<T>());
      pointers.push_back(m[k] != nullptr ? &views.back() : nullptr);
    }
    map(pointers.data(), n);
    return;
  }
  // The zeros for a null first entry are never compared, because adding plane 0 throws before
  // that.
  const int32_t refDx = m[0] != nullptr ? m[0]->m_aoi.dx : 0;
  const int32_t refDy = m[0] != nullptr ? m[0]->m_aoi.dy : 0;
  mapPlanes(
      n, "performance warning in map(const matrix<T>* m[],SInt N): img(%ld) capacity = %ld", AOI{0, refDy, 0, refDx},
      [] {},
      [&](int32_t i) {
        if (m[i] == nullptr) throw ErrorValue("matrix %ld is NULL", static_cast<long>(i));
        // Only the extents have to match the first matrix; the AOIs may lie at different
        // positions.
        if (m[i]->m_aoi.dx != refDx || m[i]->m_aoi.dy != refDy) throw ErrorValue("matrices differ in size");
        m_planes.push_back(*m[i]);
      },
      [] { return std::string("img<T>::map(matrix<T>**): failed to map img on array of matrices"); });
}

template <class T>
void img<T>::map(const matrix<T>& m0) {
  const matrix<T>* m[] = {&m0};
  map(m, 1);
}

template <class T>
void img<T>::map(const matrix<T>& m0, const matrix<T>& m1) {
  const matrix<T>* m[] = {&m0, &m1};
  map(m, 2);
}

template <class T>
void img<T>::map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2) {
  const matrix<T>* m[] = {&m0, &m1, &m2};
  map(m, 3);
}

template <class T>
void img<T>::map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2, const matrix<T>& m3) {
  const matrix<T>* m[] = {&m0, &m1, &m2, &m3};
  map(m, 4);
}

template <class T>
void img<T>::map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2, const matrix<T>& m3,
                 const matrix<T>& m4) {
  const matrix<T>* m[] = {&m0, &m1, &m2, &m3, &m4};
  map(m, 5);
}

// The result shares pixels with this image, so writing through it changes this image although the
// method is const.
template <class T>
img<T> img<T>::getAOI(const AOI& aoi) const {
  return img(*this, aoi);
}

template <class T>
img<T> img<T>::getAOI(int32_t y, int32_t dy, int32_t x, int32_t dx) const {
  return img(*this, AOI{y, dy, x, dx});
}

template <class T>
img<T> img<T>::getCOI(int32_t first, int32_t count) const {
  return img(*this, COI{first, count});
}

// With 3 colours, c = 0 to 2 pass and c = 3 throws. The const and non-const accessors share this
// one test.
template <class T>
const matrix<T>& img<T>::colour(int32_t c) const {
  if (m_dc <= c) throw ErrorValue("color %d does not exist", c);
  return m_planes[c];
}

template <class T>
matrix<T>& img<T>::color0() {
  // The cast only takes back the const that colour added, since this overload runs on a non-const
  // image.
  return const_cast<matrix<T>&>(colour(0));
}

template <class T>
matrix<T>& img<T>::color1() {
  return const_cast<matrix<T>&>(colour(1));
}

template <class T>
matrix<T>& img<T>::color2() {
  return const_cast<matrix<T>&>(colour(2));
}

template <class T>
matrix<T>& img<T>::color3() {
  return const_cast<matrix<T>&>(colour(3));
}

template <class T>
const matrix<T>& img<T>::color0() const {
  return colour(0);
}

template <class T>
const matrix<T>& img<T>::color1() const {
  return colour(1);
}

template <class T>
const matrix<T>& img<T>::color2() const {
  return colour(2);
}

template <class T>
const matrix<T>& img<T>::color3() const {
  return colour(3);
}

// Throws ErrorValue if the image has one or two colours, and leaves out those beyond the third.
template <class T>
img<T> img<T>::rgb() const {
  return getCOI(0, 3);
}

template <class T>
std::array<std::pair<double, double>, 3> img<T>::centroid() const {
  // Fetching from the highest colour down reports a missing plane before any centre is computed; a
  // one-colour image names color 2.
  const matrix<T>& plane2 = color2();
  const matrix<T>& plane1 = color1();
  const matrix<T>& plane0 = color0();
  return {plane0.centroid(), plane1.centroid(), plane2.centroid()};
}

template <class T>
void img<T>::fill(T value) {
  for (int32_t c = 0; c < m_dc; ++c) m_planes[c].fill(value);
}

template <class T>
void img<T>::setTo(T value) {
  fill(value);
}

template <class T>
void img<T>::resetAOI() {
  for (int32_t c = 0; c < m_dc; ++c) m_planes[c].resetAOI();
  // Without planes there is no size to reset to.
  m_aoi = m_dc > 0 ? AOI{0, m_planes[0].m_full_dy, 0, m_planes[0].m_full_dx} : AOI();
}

template <class T>
bool img<T>::setAOI(const AOI& aoi) {
  bool result = true;
  // The call stands left of && so that each plane gets the rectangle even after another has
  // refused it.
  for (int32_t c = 0; c < m_dc; ++c) result = m_planes[c].setAOI(aoi) && result;
  if (result) m_aoi = aoi;
  return result;
}

template <class T>
void img<T>::fillOutsideAOI(const AOI& rect, T value) {
  for (int32_t c = 0; c < m_dc; ++c) m_planes[c].fillOutsideAOI(rect, value);
}

// Runs ahead of the copy loops, so a mismatch throws before any pixel is written. Two empty images
// pass.
template <class T>
template <class S>
void img<T>::checkSameSize(const img<S>& src, const char* operation) const {
  if (dx() != src.dx() || dy() != src.dy() || m_dc != src.m_dc)
    throw ErrorValue("%s: images differ in size: [%ld][%ld][%ld] != [%ld][%ld][%ld]", operation,
                     static_cast<long>(m_dc), static_cast<long>(dy()), static_cast<long>(dx()),
                     static_cast<long>(src.m_dc), static_cast<long>(src.dy()), static_cast<long>(src.dx()));
}

template <class T>
template <class S>
void img<T>::copy(const img<S>& src) {
  checkSameSize(src, "img<T>::copy(img)");
  for (int32_t c = 0; c < m_dc; ++c) matcopy(m_planes[c], src.m_planes[c]);
}

// Only the colour counts have to agree, so a small tile can be placed in a larger image.
template <class T>
template <class S>
void img<T>::copy(const img<S>& src, int32_t y, int32_t x) {
  if (m_dc != src.m_dc)
    throw ErrorValue("[%ld][%ld][%ld] cannot be copied in [%ld][%ld][%ld] @ offset (%ld,%ld)",
                     static_cast<long>(src.m_dc), static_cast<long>(src.dy()), static_cast<long>(src.dx()),
                     static_cast<long>(m_dc), static_cast<long>(dy()), static_cast<long>(dx()), static_cast<long>(y),
                     static_cast<long>(x));
  for (int32_t c = 0; c < m_dc; ++c) matcopy(m_planes[c], src.m_planes[c], y, x);
}

template <class T>
template <class S>
void img<T>::copy_limited(const img<S>& src, unsigned short low, unsigned short high) {
  checkSameSize(src, "img<T>::copy_limited(img)");
  for (int32_t c = 0; c < m_dc; ++c) matcopy_limited(m_planes[c], src.m_planes[c], low, high);
}

// If the image already fits, its planes stay and the pixels go into that memory, where other views
// of it see them too.
template <class T>
void img<T>::duplicate(const img& src, const Alignment& align, Kova::Memory::MemAllocator& allocator) {
  if (&src == this) {
    // Adjusting may release this image: keep its pixels alive through a view.
    const img snapshot(src);
    duplicate(snapshot, align, allocator);
    return;
  }
  try {
    // This has to come first, because copy refuses images of different size.
    adjust(src.m_dc, src.dy(), src.dx(), align, allocator);
    copy(src);
  } catch (ErrorValue& error) {
    error.append("Failed to duplicate image to %ldx%ldx%ld (alignment=%s allocator=%s)", static_cast<long>(src.dx()),
                 static_cast<long>(src.dy()), static_cast<long>(src.m_dc), align.toString().c_str(),
                 allocator.name().c_str());
    reportError(error.message);
    throw;
  }
}

// Instantiating the class covers its ordinary members but not its member templates, so copy and
// copy_limited need the separate lines below. A type pair that is not listed there fails to link
// when used from another source file.
template class img<unsigned char>;
template class img<signed char>;
template class img<short>;
template class img<unsigned short>;
template class img<int>;
template class img<unsigned int>;
template class img<float>;
template class img<double>;
template class img<Imath::half>;

#define LUMORA_IMG_COPY(D, S) template void img<D>::copy<S>(const img<S>&);
// Adds the overload that takes an offset to the plain copy.
#define LUMORA_IMG_COPY_BOTH(D, S) \
  LUMORA_IMG_COPY(D, S)            \
  template void img<D>::copy<S>(const img<S>&, int32_t, int32_t);
#define LUMORA_IMG_COPY_LIMITED(S) \
  template void img<unsigned short>::copy_limited<S>(const img<S>&, unsigned short, unsigned short);

LUMORA_IMG_COPY(unsigned char, unsigned char)
LUMORA_IMG_COPY(signed char, signed char)
LUMORA_IMG_COPY(int, int)
LUMORA_IMG_COPY_BOTH(short, signed char)
LUMORA_IMG_COPY_BOTH(short, unsigned char)
LUMORA_IMG_COPY_BOTH(short, short)
LUMORA_IMG_COPY_BOTH(unsigned short, unsigned char)
LUMORA_IMG_COPY_BOTH(unsigned short, unsigned short)
LUMORA_IMG_COPY(unsigned int, unsigned int)
LUMORA_IMG_COPY(float, float)
LUMORA_IMG_COPY_BOTH(double, signed char)
LUMORA_IMG_COPY_BOTH(double, unsigned char)
LUMORA_IMG_COPY_BOTH(double, short)
LUMORA_IMG_COPY_BOTH(double, unsigned short)
LUMORA_IMG_COPY_BOTH(double, int)
LUMORA_IMG_COPY_BOTH(double, unsigned int)
LUMORA_IMG_COPY_BOTH(double, float)
LUMORA_IMG_COPY_BOTH(double, double)
LUMORA_IMG_COPY(Imath::half, Imath::half)
LUMORA_IMG_COPY_LIMITED(unsigned char)
LUMORA_IMG_COPY_LIMITED(unsigned short)
LUMORA_IMG_COPY_LIMITED(unsigned int)

}  // namespace Tobel
