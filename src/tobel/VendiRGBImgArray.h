#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tobel/AOI.h"
#include "tobel/VendiRGBImg.h"

namespace Tobel {

template <class T>
class vec;

// N RGB images of one size, each allocated on its own with the alignment
// (64,16,0,8,1). The array owns its images. Every operation visits the
// images in index order, each plane by plane.
//
// Compiled for unsigned short and int.
template <class T>
class VendiRGBImgArray {
 public:
  // A negative count throws ErrorValue.
  VendiRGBImgArray(int32_t count, int32_t lines, int32_t columns);
  VendiRGBImgArray(const VendiRGBImgArray&) = delete;
  VendiRGBImgArray& operator=(const VendiRGBImgArray&) = delete;
  ~VendiRGBImgArray();

  int32_t size() const { return static_cast<int32_t>(m_images.size()); }
  VendiRGBImg<T>& plane(int32_t c) { return *m_images[static_cast<size_t>(c)]; }
  // Sizes of plane R of image 0, which must exist.
  int32_t dx() const { return m_images.front()->dx(); }
  int32_t dy() const { return m_images.front()->dy(); }

  void add(T value);
  void divide(T value);
  void subtractFrom(T value);
  void multiply(T value);
  void shiftRight(int n);
  void set(T value);
  VendiRGBImgArray& operator-=(T value);
  void swapBytes();
  void applyLUT(const vec<T>& lut);
  void applyLUTs32(const vec<T>* luts);
  void resetAOI();
  bool setAOI(const AOI& aoi);
  bool resort32(int32_t L);

 private:
  std::vector<std::unique_ptr<VendiRGBImg<T>>> m_images;
};

}  // namespace Tobel
