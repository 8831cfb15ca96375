/*
 * Treats three matrices as the colour planes of one image and forwards pixel and AOI work to them
 * through a table of pointers. The view and buffer constructors go through the map overloads, so
 * the rules for sizes and shared memory sit there. A failed map or adjust surfaces as an
 * ErrorValue exception, a refused AOI or resort as false, and adjustRGB hands its error back as a
 * value. Nothing is rolled back when a later plane fails: the planes before it keep their change.
 */
#include "tobel/VendiRGBImg.h"

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "tobel/RGBPlanes.h"
#include "tobel/vec.h"

namespace Tobel {

// A line takes columns x elementSize bytes plus offs bytes of padding. With 100 lines of 50
// two-byte elements and offs 4, a line has 104 bytes and a plane 10400, so plane 2 starts at byte
// 20800. A line count or line length of 0 or less gives a plane of 0 bytes, and then every k
// starts at the buffer's start. n must not be 0, because the size is divided by it.
MemBuffer planeOfBuffer(MemBuffer buffer, int32_t lines, int32_t columns, int64_t elementSize, int32_t k, int32_t n) {
  const int64_t lineBytes = static_cast<int64_t>(columns) * elementSize + buffer.offs;
  const int64_t planeBytes = lines > 0 && lineBytes > 0 ? lines * lineBytes : 0;
  // The plane's own size test refuses a start beyond the buffer's end.
  char* start = static_cast<char*>(buffer.memstart);
  // If plane k would start past the end, the pointer stays at the buffer's start. For 0 < k < n
  // the share of size / n bytes is then smaller than a plane: with planeBytes 10400, k 2, n 3 and
  // a size of 20000, the share is 6666 bytes.
  if (start != nullptr && static_cast<uint64_t>(k * planeBytes) <= buffer.size) start += k * planeBytes;
  return MemBuffer{start, buffer.size / static_cast<uint64_t>(n), buffer.offs};
}

template <class T>
VendiRGBImg<T>::VendiRGBImg() = default;

// The plane table is not copied: its initialiser in the class points it at this object's own R, G
// and B. A defaulted copy would take over src's pointers and work on src's planes.
template <class T>
VendiRGBImg<T>::VendiRGBImg(const VendiRGBImg& src) : R(src.R), G(src.G), B(src.B) {}

template <class T>
VendiRGBImg<T>::VendiRGBImg(const VendiRGBImg& src, const AOI& aoi) {
  map(src, aoi);
}

template <class T>
VendiRGBImg<T>::VendiRGBImg(int32_t lines, int32_t columns, const Alignment& align) {
  // R, G and B and the table are initialised before this body runs, so eachPlane can be used here.
  eachPlane([&](matrix<T>& p) { detail::allocatePlane(p, lines, columns, align); });
}

template <class T>
VendiRGBImg<T>::VendiRGBImg(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b) {
  map(lines, columns, r, g, b);
}

template <class T>
VendiRGBImg<T>::VendiRGBImg(int32_t lines, int32_t columns, MemBuffer buffer) {
  map(lines, columns, buffer);
}

// Written by hand because the const plane table rules out a default assignment.
template <class T>
VendiRGBImg<T>& VendiRGBImg<T>::operator=(const VendiRGBImg& src) {
  map(src);
  return *this;
}

template <class T>
VendiRGBImg<T>::~VendiRGBImg() = default;

template <class T>
bool VendiRGBImg<T>::map(const VendiRGBImg& src) {
  for (int32_t c = 0; c < 3; ++c)
    if (!m_plane[c]->map(*src.m_plane[c])) throw ErrorValue(InternErr, "VendiRGBImg::map(RGB) failed");
  return true;
}

template <class T>
bool VendiRGBImg<T>::map(const VendiRGBImg& src, const AOI& aoi) {
  for (int32_t c = 0; c < 3; ++c)
    if (!m_plane[c]->map(*src.m_plane[c], aoi)) throw ErrorValue(InternErr, "VendiRGBImg::map(RGB,AOI) failed");
  return true;
}

template <class T>
bool VendiRGBImg<T>::map(const matrix<T>& r, const matrix<T>& g, const matrix<T>& b) {
  // Widths and heights are compared, not AOI origins, so equal-sized views from different places
  // can form one image.
  const bool sameSize =
      r.m_aoi.dx == g.m_aoi.dx && r.m_aoi.dx == b.m_aoi.dx && r.m_aoi.dy == g.m_aoi.dy && r.m_aoi.dy == b.m_aoi.dy;
  if (!sameSize) throw ErrorValue(InternErr, "VendiRGBImg::map() failed: different image sizes");
  const matrix<T>* sources[3] = {&r, &g, &b};
  for (int32_t c = 0; c < 3; ++c)
    if (!m_plane[c]->map(*sources[c])) throw ErrorValue(InternErr, "VendiRGBImg::map() failed");
  return true;
}

template <class T>
bool VendiRGBImg<T>::map(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b) {
  // One pair of lines and columns goes to the three planes, so no size comparison is needed; each
  // buffer brings its own padding in offs.
  const MemBuffer buffers[3] = {r, g, b};
  for (int32_t c = 0; c < 3; ++c)
    if (!m_plane[c]->map(lines, columns, buffers[c])) throw ErrorValue(InternErr, "VendiRGBImg::map() failed");
  return true;
}

template <class T>
bool VendiRGBImg<T>::map(int32_t lines, int32_t columns, MemBuffer buffer) {
  // sizeof(T) makes the layout follow the element type: for 100 lines of 50 columns without
  // padding, G starts at byte 5000 for unsigned char and at byte 20000 for a four-byte float.
  for (int32_t c = 0; c < 3; ++c)
    if (!m_plane[c]->map(lines, columns, planeOfBuffer(buffer, lines, columns, sizeof(T), c, 3)))
      throw ErrorValue(InternErr, "VendiRGBImg::map() failed");
  return true;
}

template <class T>
bool VendiRGBImg<T>::adjust(int32_t lines, int32_t columns, const Alignment& align) {
  // A throw for G leaves R at the new size, so after a failure the planes can differ in size until
  // a later adjust succeeds.
  for (matrix<T>* p : m_plane)
    if (!detail::adjustPlane(*p, lines, columns, align))
      throw ErrorValue(InternErr, "VendiRGBImg::adjust(%ld,%ld) failed", static_cast<long>(lines),
                       static_cast<long>(columns));
  return true;
}

template <class T>
VendiRGBImg<T> VendiRGBImg<T>::view(const AOI& aoi) const {
  return VendiRGBImg(*this, aoi);
}

template <class T>
VendiRGBImg<T> VendiRGBImg<T>::view(int32_t y, int32_t dy, int32_t x, int32_t dx) const {
  return VendiRGBImg(*this, AOI{y, dy, x, dx});
}

template <class T>
VendiRGBImg<T> VendiRGBImg<T>::caoi(int32_t dy, int32_t dx) const {
  return view(AOI{static_cast<int32_t>((int64_t{R.m_aoi.dy} - dy) / 2), dy,
                  static_cast<int32_t>((int64_t{R.m_aoi.dx} - dx) / 2), dx});
}

template <class T>
bool VendiRGBImg<T>::checkConsistency(const char* name) const {
  const char* separator = name != nullptr ? " : " : "";
  const char* caller = name != nullptr ? name : "";
  // The table is const and set at construction, so a mismatch points to an object that was copied
  // or overwritten as raw bytes.
  if (m_plane[0] != &R || m_plane[1] != &G || m_plane[2] != &B)
    throw ErrorValue(InternErr, "internal error: VendiRGBImg<T> %p internal pointers are invalid %s%s",
                     static_cast<const void*>(this), separator, caller);
  const bool sameSize =
      G.m_aoi.dx == R.m_aoi.dx && B.m_aoi.dx == R.m_aoi.dx && G.m_aoi.dy == R.m_aoi.dy && B.m_aoi.dy == R.m_aoi.dy;
  if (!sameSize)
    throw ErrorValue(InternErr, "internal error: VendiRGBImg<T> %p image sizes are inconsistent %s%s",
                     static_cast<const void*>(this), separator, caller);
  return true;
}

template <class T>
std::array<double, 6> VendiRGBImg<T>::centroid() const {
  const auto r = R.centroid();
  const auto g = G.centroid();
  const auto b = B.centroid();
  return {r.first, r.second, g.first, g.second, b.first, b.second};
}

// Planes that share memory are changed once per plane: with one matrix mapped as R, G and B,
// add(5) raises a pixel of 10 to 25.
template <class T>
void VendiRGBImg<T>::add(T value) {
  eachPlane([value](matrix<T>& p) { p.add(value); });
}

template <class T>
void VendiRGBImg<T>::divide(T value) {
  eachPlane([value](matrix<T>& p) { p.divide(value); });
}

template <class T>
void VendiRGBImg<T>::subtractFrom(T value) {
  eachPlane([value](matrix<T>& p) { p.subtractFrom(value); });
}

template <class T>
void VendiRGBImg<T>::multiply(T value) {
  eachPlane([value](matrix<T>& p) { p.multiply(value); });
}

template <class T>
void VendiRGBImg<T>::shiftRight(int n) {
  eachPlane([n](matrix<T>& p) { p.shiftRight(n); });
}

template <class T>
void VendiRGBImg<T>::set(T value) {
  // The check comes before the first write, so an image with unequal planes throws with its pixels
  // unchanged. The overload with three values fills without this check.
  checkConsistency("set");
  eachPlane([value](matrix<T>& p) { p.fill(value); });
}

template <class T>
void VendiRGBImg<T>::set(T r, T g, T b) {
  R.fill(r);
  G.fill(g);
  B.fill(b);
}

template <class T>
void VendiRGBImg<T>::fillOutsideAOI(const AOI& rect, T value) {
  eachPlane([&rect, value](matrix<T>& p) { p.fillOutsideAOI(rect, value); });
}

template <class T>
VendiRGBImg<T>& VendiRGBImg<T>::operator-=(T value) {
  eachPlane([value](matrix<T>& p) { p -= value; });
  return *this;
}

template <class T>
void VendiRGBImg<T>::swapBytes() {
  eachPlane([](matrix<T>& p) { p.swapBytes(); });
}

template <class T>
void VendiRGBImg<T>::applyLUT(const vec<T>& lut) {
  eachPlane([&lut](matrix<T>& p) { p.applyLUT(lut); });
}

template <class T>
void VendiRGBImg<T>::applyLUTs32(const vec<T>* luts) {
  // The same pointer goes to R, G and B, so the planes cannot be given different tables here.
  eachPlane([luts](matrix<T>& p) { p.applyLUTs32(luts); });
}

template <class T>
void VendiRGBImg<T>::resetAOI() {
  eachPlane([](matrix<T>& p) { p.resetAOI(); });
}

template <class T>
bool VendiRGBImg<T>::setAOI(const AOI& aoi) {
  // Stops at the first plane that refuses. If G refuses, R already has the new AOI, and a
  // following set(value) throws if the sizes then differ.
  for (matrix<T>* p : m_plane)
    if (!p->setAOI(aoi)) return false;
  return true;
}

template <class T>
bool VendiRGBImg<T>::resort32(int32_t L) {
  for (matrix<T>* p : m_plane)
    if (!p->resort32(L)) return false;
  return true;
}

template <class T>
ErrorValue adjustRGB(VendiRGBImg<T>& image, int32_t dy, int32_t dx, const Alignment& align) {
  for (int32_t c = 0; c < 3; ++c) {
    // The last argument tells the planes apart: 595 for R, 596 for G and 597 for B.
    const ErrorValue result = detail::tryAdjustPlane(image.plane(c), dy, dx, align, 595 + c);
    if (result.isError) return result;
  }
  return ErrorValue();
}

// The template bodies live in this .cpp, so another element type needs a line below or its users
// fail to link. Instantiating the class compiles all its non-template members, so matrix<T> must
// offer shiftRight and the others for float and double too.
#define LUMORA_RGB_IMG(T)        \
  template class VendiRGBImg<T>; \
  template ErrorValue adjustRGB<T>(VendiRGBImg<T>&, int32_t, int32_t, const Alignment&);

LUMORA_RGB_IMG(unsigned char)
LUMORA_RGB_IMG(unsigned short)
LUMORA_RGB_IMG(int)
LUMORA_RGB_IMG(unsigned int)
LUMORA_RGB_IMG(float)
LUMORA_RGB_IMG(double)

}  // namespace Tobel
