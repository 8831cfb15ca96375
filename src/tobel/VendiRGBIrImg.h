#pragma once

#include <cstdint>

#include "tobel/AOI.h"
#include "tobel/MemBuffer.h"
#include "tobel/VendiRGBImg.h"
#include "tobel/matrix.h"

class ErrorValue;

namespace Tobel {

class Alignment;

// RGB+IR image: planes R, G, B and IR of one size, and an RGB view whose
// planes share the memory of R, G and B. The view shares the planes' memory
// descriptors, so it stays valid after the image is copied, remapped or
// destroyed; every constructor, map and adjust rebuilds it over the current
// planes.
//
// Compiled for unsigned char, unsigned short, int, float and double.
template <class T>
class VendiRGBIrImg {
 public:
  VendiRGBIrImg();
  VendiRGBIrImg(const VendiRGBIrImg& src);
  VendiRGBIrImg(const VendiRGBIrImg& src, const AOI& aoi);
  VendiRGBIrImg(const matrix<T>& r, const matrix<T>& g, const matrix<T>& b, const matrix<T>& ir);
  VendiRGBIrImg(int32_t lines, int32_t columns, const Alignment& align);
  VendiRGBIrImg(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b, MemBuffer ir);
  // The four planes back to back in one buffer, each given a quarter of its size.
  VendiRGBIrImg(int32_t lines, int32_t columns, MemBuffer buffer);
  // The planes become views of src's planes; the view is rebuilt.
  VendiRGBIrImg& operator=(const VendiRGBIrImg& src);
  ~VendiRGBIrImg();

  // Planes are mapped in the order R, G, B, IR and the view rebuilt; a plane
  // failure is thrown after the view has been emptied.
  bool map(const VendiRGBIrImg& src, const AOI& aoi);
  // Refuses an IR matrix of another size than rgb's R plane before any plane changes.
  bool map(const VendiRGBImg<T>& rgb, const matrix<T>& ir);
  // False (nothing changed) when the four matrices differ in size.
  bool map(const matrix<T>& r, const matrix<T>& g, const matrix<T>& b, const matrix<T>& ir);
  bool map(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b, MemBuffer ir);
  // Resizes the four planes, then rebuilds the view; throws.
  bool adjust(int32_t lines, int32_t columns, const Alignment& align);
  // adjust with the failure returned, with its position.
  ErrorValue tryAdjust(int32_t lines, int32_t columns, const Alignment& align);
  // Maps each view plane onto its own R, G or B plane (sharing its memory,
  // with that plane's AOI); empties the view when R is empty. G or B of
  // another size than R is refused with an InternErr ErrorValue.
  bool mapRGB();

  const VendiRGBImg<T>& rgb() const { return m_rgb; }
  VendiRGBImg<T>& rgb() { return m_rgb; }
  matrix<T>& plane(int32_t c) { return *m_plane[c]; }
  int32_t dc() const { return 3; }
  int32_t dx() const { return R.m_aoi.dx; }
  int32_t dy() const { return R.m_aoi.dy; }
  VendiRGBIrImg view(const AOI& aoi) const;
  VendiRGBIrImg view(int32_t y, int32_t dy, int32_t x, int32_t dx) const;
  VendiRGBIrImg caoi(int32_t dy, int32_t dx) const;

  // Plane by plane over R, G, B and IR (the view is not visited again).
  void add(T value);
  void divide(T value);
  void subtractFrom(T value);
  void multiply(T value);
  void shiftRight(int n);
  void set(T value);
  void fillOutsideAOI(const AOI& rect, T value);
  VendiRGBIrImg& operator-=(T value);
  void swapBytes();
  // R, G, B, IR, then the view's planes.
  void resetAOI();
  bool setAOI(const AOI& aoi);

  matrix<T> R;
  matrix<T> G;
  matrix<T> B;
  matrix<T> IR;

 private:
  template <class F>
  void eachPlane(F f) {
    for (matrix<T>* p : m_plane) f(*p);
  }
  // Runs a change of the planes; on failure the view is emptied before the
  // error goes on, on success it is rebuilt.
  template <class Change>
  bool changePlanes(Change change);
  void emptyView();

  VendiRGBImg<T> m_rgb;
  matrix<T>* const m_plane[4] = {&R, &G, &B, &IR};
};

}  // namespace Tobel
