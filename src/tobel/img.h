#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tobel/AOI.h"
#include "tobel/Alignment.h"
#include "tobel/COI.h"
#include "tobel/ImgSize.h"
#include "tobel/matrix.h"

class ErrorValue;

namespace Tobel {

// Multi-plane image: one matrix per colour. Construction, copying,
// assignment and mapping never copy pixels: planes share their memory with
// whatever they view, and that memory lives as long as any plane refers to it.
//
// Compiled for unsigned char, short, unsigned short, unsigned int, float,
// double and half; signed char and int images exist as copy sources.
// Failing adjust, allocation, duplicate and map operations put their context
// in front of the error, log the whole text through reportError and throw it.
template <class T>
class img {
 public:
  img();
  // A view of all colours of src.
  img(const img& src);
  img(const img& src, const AOI& aoi);
  img(const img& src, const COI& coi);
  img(const matrix<T>* m0, const matrix<T>* m1, const matrix<T>* m2, const matrix<T>* m3);
  img(const matrix<T>* m0, const matrix<T>* m1, const matrix<T>* m2);
  img(const matrix<T>* m0, const matrix<T>* m1);
  explicit img(const matrix<T>* m0);
  // dc planes of dy x dx, each in its own block; the alignment is checked first.
  img(int32_t dc, int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator);
  // Views of n matrices; a null array or n < 1 gives an empty image.
  img(const matrix<T>* const* m, int32_t n);
  // The target becomes a view of src's planes; assigning an image to itself
  // changes nothing.
  img& operator=(const img& src);
  virtual ~img();

  int32_t dc() const { return m_dc; }
  // Lines and columns of plane 0's AOI; 0 without colours.
  int32_t dy() const;
  int32_t dx() const;
  ImgSize size() const;
  const AOI& aoi() const { return m_aoi; }
  const Alignment& alignment() const { return m_align; }

  // Makes the image dc x dy x dx with that alignment unless it already is;
  // costs nothing then. Throws ErrorValue.
  void adjust(int32_t dc, int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator);
  // adjust with the failure returned instead of thrown.
  ErrorValue tryAdjust(int32_t dc, int32_t dy, int32_t dx, const Alignment& align,
                       Kova::Memory::MemAllocator& allocator);
  // Appends dc newly allocated planes; expects an image without planes.
  void map(int32_t dc, int32_t dy, int32_t dx, const Alignment& align, Kova::Memory::MemAllocator& allocator);
  void release();
  // Resets the header (no colours, empty AOI, alignment (1,1,0,1,0)).
  void setDefaultAlignment();

  // Views of other images and matrices; the image's previous planes are
  // given up first, whether or not the mapping succeeds.
  void map(const img& src);
  void map(const img& src, const AOI& aoi);
  void map(const img& src, const COI& coi);
  void map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2, const AOI& aoi);
  void map(const matrix<T>* const* m, int32_t n);
  void map(const matrix<T>& m0);
  void map(const matrix<T>& m0, const matrix<T>& m1);
  void map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2);
  void map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2, const matrix<T>& m3);
  void map(const matrix<T>& m0, const matrix<T>& m1, const matrix<T>& m2, const matrix<T>& m3,
           const matrix<T>& m4);
  img getAOI(const AOI& aoi) const;
  img getAOI(int32_t y, int32_t dy, int32_t x, int32_t dx) const;
  img getCOI(int32_t first, int32_t count) const;

  // Plane access; color0..color3 throw "color k does not exist" when the
  // image has no colour k, operator[] is unchecked.
  matrix<T>& color0();
  matrix<T>& color1();
  matrix<T>& color2();
  matrix<T>& color3();
  const matrix<T>& color0() const;
  const matrix<T>& color1() const;
  const matrix<T>& color2() const;
  const matrix<T>& color3() const;
  matrix<T>& operator[](int32_t c) { return m_planes[c]; }
  const matrix<T>& operator[](int32_t c) const { return m_planes[c]; }
  // A view of colours 0, 1 and 2.
  img rgb() const;
  // (line, column) centres of colours 0, 1 and 2, in that order.
  std::array<std::pair<double, double>, 3> centroid() const;
  void fill(T value);
  void setTo(T value);
  void resetAOI();
  bool setAOI(const AOI& aoi);
  void fillOutsideAOI(const AOI& rect, T value);

  // Pixel copies, plane by plane, converting from the source's element type.
  template <class S>
  void copy(const img<S>& src);
  // Places src with its top-left element at (y, x) of each destination
  // plane's AOI, clipped to it; negative offsets cut the source's top or left.
  template <class S>
  void copy(const img<S>& src, int32_t y, int32_t x);
  template <class S>
  void copy_limited(const img<S>& src, unsigned short low, unsigned short high);
  // Adjusts this image to src's size, then copies src's pixels.
  void duplicate(const img& src, const Alignment& align, Kova::Memory::MemAllocator& allocator);

 protected:
  template <class>
  friend class img;

  std::vector<matrix<T>> m_planes;
  bool m_reserved = false;
  int32_t m_dc = 0;
  Alignment m_align = Alignment::libraryDefault();
  AOI m_aoi;

 private:
  const matrix<T>& colour(int32_t c) const;
  void allocatePlanes(int32_t dc, int32_t dy, int32_t dx, const Alignment& align,
                      Kova::Memory::MemAllocator& allocator);
  void reservePlanes(int32_t n, const char* warning);
  // The steps every view-making map shares: release, reserve, add n planes,
  // set the header; on failure release, add the context, report and throw.
  template <class Precheck, class AddPlane, class Context>
  void mapPlanes(int32_t n, const char* warning, const AOI& resultAoi, const Precheck& precheck,
                 const AddPlane& addPlane, const Context& context);
  bool viewsOwnPlane(const matrix<T>* m) const;
  template <class S>
  void checkSameSize(const img<S>& src, const char* operation) const;
};

}  // namespace Tobel
