/*
 * Keeps four planes and an RGB view over the first three in step. Changes to the planes' memory or
 * size end in mapRGB, mostly by way of changePlanes, which empties the view if the change throws.
 * Pixel operations go to the four planes and reach the view through shared memory. AOIs are held
 * per matrix, so the AOI methods must update the view as well.
 */
#include "tobel/VendiRGBIrImg.h"

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"
#include "tobel/MatrixSizeCheck.h"
#include "tobel/RGBPlanes.h"

namespace Tobel {

template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg() {
  mapRGB();
}

// The view is not taken from src: m_rgb starts empty and mapRGB builds it over this object's own
// planes.
template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg(const VendiRGBIrImg& src) : R(src.R), G(src.G), B(src.B), IR(src.IR) {
  mapRGB();
}

template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg(const VendiRGBIrImg& src, const AOI& aoi) {
  map(src, aoi);
}

template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg(const matrix<T>& r, const matrix<T>& g, const matrix<T>& b, const matrix<T>& ir)
    : R(r), G(g), B(b), IR(ir) {
  mapRGB();
}

template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg(int32_t lines, int32_t columns, const Alignment& align) {
  // No changePlanes is needed here: a throw ends the construction and destroys the view with the
  // other members.
  eachPlane([&](matrix<T>& p) { detail::allocatePlane(p, lines, columns, align); });
  mapRGB();
}

template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b, MemBuffer ir) {
  map(lines, columns, r, g, b, ir);
}

template <class T>
VendiRGBIrImg<T>::VendiRGBIrImg(int32_t lines, int32_t columns, MemBuffer buffer) {
  // The lambda may capture by reference because changePlanes runs it before returning. With 100
  // lines of 50 two-byte elements and no padding, R, G, B and IR start at bytes 0, 10000, 20000
  // and 30000.
  changePlanes([&] {
    for (int32_t c = 0; c < 4; ++c)
      if (!m_plane[c]->map(lines, columns, planeOfBuffer(buffer, lines, columns, sizeof(T), c, 4)))
        throw ErrorValue(InternErr, "VendiRGBIrImg::map() failed");
  });
}

template <class T>
VendiRGBIrImg<T>& VendiRGBIrImg<T>::operator=(const VendiRGBIrImg& src) {
  changePlanes([&] {
    for (int32_t c = 0; c < 4; ++c) m_plane[c]->map(*src.m_plane[c]);
  });
  return *this;
}

template <class T>
VendiRGBIrImg<T>::~VendiRGBIrImg() = default;

// Releases the view's three matrices and leaves R, G, B and IR as they are.
template <class T>
void VendiRGBIrImg<T>::emptyView() {
  m_rgb.R.release();
  m_rgb.G.release();
  m_rgb.B.release();
}

template <class T>
template <class Change>
bool VendiRGBIrImg<T>::changePlanes(Change change) {
  // A change can fail halfway, with some planes new and some old; a view left in place would still
  // show the former planes. The bare throw passes on the original exception. mapRGB stays outside
  // the try because it empties the view itself when it finds unequal sizes.
  try {
    change();
  } catch (...) {
    emptyView();
    throw;
  }
  return mapRGB();
}

template <class T>
bool VendiRGBIrImg<T>::mapRGB() {
  // R alone decides whether the image is empty, and this comes before the size comparison, so an
  // empty R gives an empty view and true whatever the sizes of G and B.
  if (R.m_aoi.dx <= 0 || R.m_aoi.dy <= 0) {
    emptyView();
    return true;
  }
  // Each view plane shares its own plane's memory and AOI, so it neither
  // dangles nor reaches past a smaller G or B plane.
  if (!detail::sameAOISize(R, G) || !detail::sameAOISize(R, B)) {
    emptyView();
    throw ErrorValue(InternErr, "VendiRGBImg::map() failed: different image sizes");
  }
  // The view's map compares the sizes once more and throws if a plane cannot be mapped.
  return m_rgb.map(R, G, B);
}

template <class T>
bool VendiRGBIrImg<T>::map(const VendiRGBIrImg& src, const AOI& aoi) {
  // src may be this image: its planes are read before each is replaced.
  return changePlanes([&] {
    for (int32_t c = 0; c < 4; ++c)
      if (!m_plane[c]->map(*src.m_plane[c], aoi)) throw ErrorValue(InternErr, "VendiRGBIrImg::map(RGBIr,AOI) failed");
  });
}

template <class T>
bool VendiRGBIrImg<T>::map(const VendiRGBImg<T>& rgb, const matrix<T>& ir) {
  // Compares IR with R alone. An rgb whose G or B differs in size passes here and is refused by
  // mapRGB, when the four planes have already been replaced.
  if (!detail::sameAOISize(rgb.R, ir))
    throw ErrorValue(InternErr, "VendiRGBIrImg::map(RGB,IR) failed - RGB/IR sizes differ RGB=%ldx%ld,IR=%ldx%ld",
                     static_cast<long>(rgb.R.m_aoi.dx), static_cast<long>(rgb.R.m_aoi.dy),
                     static_cast<long>(ir.m_aoi.dx), static_cast<long>(ir.m_aoi.dy));
  return changePlanes([&] {
    // rgb may be this image's own view: the view is not touched until the four planes have been
    // mapped.
    const matrix<T>* sources[4] = {&rgb.R, &rgb.G, &rgb.B, &ir};
    for (int32_t c = 0; c < 4; ++c)
      if (!m_plane[c]->map(*sources[c])) throw ErrorValue(InternErr, "VendiRGBIrImg::map(RGB,IR) failed");
  });
}

template <class T>
bool VendiRGBIrImg<T>::map(const matrix<T>& r, const matrix<T>& g, const matrix<T>& b, const matrix<T>& ir) {
  // Unequal sizes are an ordinary false here, unlike in the overload above, which throws. The test
  // stands before changePlanes so that the view also survives a refusal.
  if (!detail::sameAOISize(r, g) || !detail::sameAOISize(r, b) || !detail::sameAOISize(r, ir)) return false;
  return changePlanes([&] {
    const matrix<T>* sources[4] = {&r, &g, &b, &ir};
    for (int32_t c = 0; c < 4; ++c) m_plane[c]->map(*sources[c]);
  });
}

template <class T>
bool VendiRGBIrImg<T>::map(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b, MemBuffer ir) {
  return changePlanes([&] {
    const MemBuffer buffers[4] = {r, g, b, ir};
    for (int32_t c = 0; c < 4; ++c)
      if (!m_plane[c]->map(lines, columns, buffers[c])) throw ErrorValue(InternErr, "VendiRGBIrImg::map() failed");
  });
}

template <class T>
bool VendiRGBIrImg<T>::adjust(int32_t lines, int32_t columns, const Alignment& align) {
  // A resized plane may have new memory, so the view has to be rebuilt even though the planes are
  // the same objects.
  return changePlanes([&] {
    for (matrix<T>* p : m_plane)
      if (!detail::adjustPlane(*p, lines, columns, align))
        throw ErrorValue(InternErr, "VendiRGBIrImg::adjust(%ld,%ld) failed", static_cast<long>(lines),
                         static_cast<long>(columns));
  });
}

template <class T>
ErrorValue VendiRGBIrImg<T>::tryAdjust(int32_t lines, int32_t columns, const Alignment& align) {
  // Failures come back as values here, so the catch in changePlanes would not see them and the
  // view is emptied by hand. The last argument is 995 for R, 996 for G, 997 for B and 998 for IR.
  for (int32_t c = 0; c < 4; ++c) {
    const ErrorValue result = detail::tryAdjustPlane(*m_plane[c], lines, columns, align, 995 + c);
    if (result.isError) {
      // The planes before this one have changed: the view must not show them.
      emptyView();
      return result;
    }
  }
  if (!mapRGB())
    return ErrorValue(DataErr, "VendiRGBIrImg::adjust(%ld,%ld) failed calling mapRGB()", static_cast<long>(lines),
                      static_cast<long>(columns));
  return ErrorValue();
}

template <class T>
VendiRGBIrImg<T> VendiRGBIrImg<T>::view(const AOI& aoi) const {
  return VendiRGBIrImg(*this, aoi);
}

template <class T>
VendiRGBIrImg<T> VendiRGBIrImg<T>::view(int32_t y, int32_t dy, int32_t x, int32_t dx) const {
  return VendiRGBIrImg(*this, AOI{y, dy, x, dx});
}

template <class T>
VendiRGBIrImg<T> VendiRGBIrImg<T>::caoi(int32_t dy, int32_t dx) const {
  return view(AOI{static_cast<int32_t>((int64_t{R.m_aoi.dy} - dy) / 2), dy,
                  static_cast<int32_t>((int64_t{R.m_aoi.dx} - dx) / 2), dx});
}

// The view must stay out of this loop: it shares the pixels of R, G and B, so visiting it too
// would make add(5) raise them by 10 while IR rose by 5.
template <class T>
void VendiRGBIrImg<T>::add(T value) {
  eachPlane([value](matrix<T>& p) { p.add(value); });
}

template <class T>
void VendiRGBIrImg<T>::divide(T value) {
  eachPlane([value](matrix<T>& p) { p.divide(value); });
}

template <class T>
void VendiRGBIrImg<T>::subtractFrom(T value) {
  eachPlane([value](matrix<T>& p) { p.subtractFrom(value); });
}

template <class T>
void VendiRGBIrImg<T>::multiply(T value) {
  eachPlane([value](matrix<T>& p) { p.multiply(value); });
}

template <class T>
void VendiRGBIrImg<T>::shiftRight(int n) {
  eachPlane([n](matrix<T>& p) { p.shiftRight(n); });
}

template <class T>
void VendiRGBIrImg<T>::set(T value) {
  // IR gets the same value as the colour planes. No size check precedes the fill, unlike in
  // VendiRGBImg::set(value).
  eachPlane([value](matrix<T>& p) { p.fill(value); });
}

template <class T>
void VendiRGBIrImg<T>::fillOutsideAOI(const AOI& rect, T value) {
  eachPlane([&rect, value](matrix<T>& p) { p.fillOutsideAOI(rect, value); });
}

template <class T>
VendiRGBIrImg<T>& VendiRGBIrImg<T>::operator-=(T value) {
  eachPlane([value](matrix<T>& p) { p -= value; });
  return *this;
}

template <class T>
void VendiRGBIrImg<T>::swapBytes() {
  eachPlane([](matrix<T>& p) { p.swapBytes(); });
}

template <class T>
void VendiRGBIrImg<T>::resetAOI() {
  eachPlane([](matrix<T>& p) { p.resetAOI(); });
  // The view's matrices have AOIs of their own, which resetting R, G and B does not change.
  m_rgb.resetAOI();
}

template <class T>
bool VendiRGBIrImg<T>::setAOI(const AOI& aoi) {
  // The view comes last, so when a plane refuses, its AOI stays as it was, while the planes before
  // the refusing one have the new AOI.
  for (matrix<T>* p : m_plane)
    if (!p->setAOI(aoi)) return false;
  return m_rgb.setAOI(aoi);
}

// A type added here also needs VendiRGBImg<T> instantiated in VendiRGBImg.cpp, because the view is
// of that type.
template class VendiRGBIrImg<unsigned char>;
template class VendiRGBIrImg<unsigned short>;
template class VendiRGBIrImg<int>;
template class VendiRGBIrImg<float>;
template class VendiRGBIrImg<double>;

}  // namespace Tobel
