#pragma once

#include <array>
#include <cstdint>

#include "tobel/AOI.h"
#include "tobel/MemBuffer.h"
#include "tobel/matrix.h"

class ErrorValue;

namespace Tobel {

class Alignment;
template <class T>
class vec;

// Planar RGB image: three matrices R, G and B of one size. The image holds
// no pixel logic of its own: it applies each operation to R, G and B in turn.
// Copies, sub-images and maps share the planes' memory and copy no pixels.
//
// Compiled for unsigned char, unsigned short, int, unsigned int, float and
// double.
template <class T>
class VendiRGBImg {
 public:
  VendiRGBImg();
  // Each plane a whole view of the same plane of src.
  VendiRGBImg(const VendiRGBImg& src);
  // Each plane a view of aoi inside the same plane of src.
  VendiRGBImg(const VendiRGBImg& src, const AOI& aoi);
  // Each plane allocated with its own standard allocator; empty planes for
  // sizes of 0 or less.
  VendiRGBImg(int32_t lines, int32_t columns, const Alignment& align);
  VendiRGBImg(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b);
  // The planes back to back in one buffer, each given a third of its size.
  VendiRGBImg(int32_t lines, int32_t columns, MemBuffer buffer);
  // The planes become views of src's planes; the plane table stays this
  // image's own.
  VendiRGBImg& operator=(const VendiRGBImg& src);
  ~VendiRGBImg();

  // Planes are mapped in the order R, G, B; a plane's failure is thrown.
  bool map(const VendiRGBImg& src);
  bool map(const VendiRGBImg& src, const AOI& aoi);
  // Refuses matrices of unequal sizes before any plane changes.
  bool map(const matrix<T>& r, const matrix<T>& g, const matrix<T>& b);
  bool map(int32_t lines, int32_t columns, MemBuffer r, MemBuffer g, MemBuffer b);
  bool map(int32_t lines, int32_t columns, MemBuffer buffer);
  // Resizes R, G and B (each kept when it has the size already); throws.
  bool adjust(int32_t lines, int32_t columns, const Alignment& align);

  matrix<T>& plane(int32_t c) { return *m_plane[c]; }
  const matrix<T>& plane(int32_t c) const { return *m_plane[c]; }
  int32_t dc() const { return 3; }
  int32_t dx() const { return R.m_aoi.dx; }
  int32_t dy() const { return R.m_aoi.dy; }
  VendiRGBImg view(const AOI& aoi) const;
  VendiRGBImg view(int32_t y, int32_t dy, int32_t x, int32_t dx) const;
  // The centred view of dy lines and dx columns.
  VendiRGBImg caoi(int32_t dy, int32_t dx) const;

  // True when the plane table points at this image's planes and the three
  // AOIs have one size; otherwise throws an InternErr ErrorValue naming the
  // calling operation.
  bool checkConsistency(const char* name) const;
  // Line and column centres of R, G and B, in that order.
  std::array<double, 6> centroid() const;

  void add(T value);
  void divide(T value);
  void subtractFrom(T value);
  void multiply(T value);
  void shiftRight(int n);
  // Every plane filled with value, after the consistency check.
  void set(T value);
  void set(T r, T g, T b);
  void fillOutsideAOI(const AOI& rect, T value);
  VendiRGBImg& operator-=(T value);
  void swapBytes();
  void applyLUT(const vec<T>& lut);
  void applyLUTs32(const vec<T>* luts);
  void resetAOI();
  bool setAOI(const AOI& aoi);
  bool resort32(int32_t L);

  matrix<T> R;
  matrix<T> G;
  matrix<T> B;
  matrix<T>* const m_plane[3] = {&R, &G, &B};

 private:
  template <class F>
  void eachPlane(F f) {
    for (matrix<T>* p : m_plane) f(*p);
  }
};

// Adjusts R, G and B with allocators of their own; the first plane failure
// is returned with its position, the remaining planes untouched.
template <class T>
ErrorValue adjustRGB(VendiRGBImg<T>& image, int32_t dy, int32_t dx, const Alignment& align);

// Plane k of the one-buffer layout: n planes of lines x (columns x E +
// padding) bytes back to back, each given size / n bytes.
MemBuffer planeOfBuffer(MemBuffer buffer, int32_t lines, int32_t columns, int64_t elementSize, int32_t k, int32_t n);

}  // namespace Tobel
