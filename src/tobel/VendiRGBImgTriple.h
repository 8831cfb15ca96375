#pragma once

#include <cstdint>

#include "tobel/AOI.h"
#include "tobel/MemBuffer.h"
#include "tobel/VendiRGBImg.h"

namespace Tobel {

class Alignment;

// Three RGB images of unsigned short; operations visit images 0, 1 and 2,
// each plane by plane.
class VendiRGBImgTriple {
 public:
  VendiRGBImgTriple();
  // Each image allocated with the alignment (64,16,0,8,1).
  VendiRGBImgTriple(int32_t lines, int32_t columns);
  // Nine planes back to back in one buffer: image k takes the k-th third.
  VendiRGBImgTriple(int32_t lines, int32_t columns, MemBuffer buffer);
  VendiRGBImgTriple(const VendiRGBImgTriple&) = delete;
  VendiRGBImgTriple& operator=(const VendiRGBImgTriple&) = delete;

  bool map(int32_t lines, int32_t columns, MemBuffer buffer);
  VendiRGBImg<unsigned short>& plane(int32_t c) { return *m_images[c]; }

  void add(unsigned short value);
  void divide(unsigned short value);
  void subtractFrom(unsigned short value);
  void multiply(unsigned short value);
  void shiftRight(int n);
  void set(unsigned short value);
  VendiRGBImgTriple& operator-=(unsigned short value);
  void swapBytes();
  void resetAOI();
  bool setAOI(const AOI& aoi);

  VendiRGBImg<unsigned short> image0;
  VendiRGBImg<unsigned short> image1;
  VendiRGBImg<unsigned short> image2;

 private:
  template <class F>
  void eachImage(F f) {
    for (VendiRGBImg<unsigned short>* image : m_images) f(*image);
  }

  VendiRGBImg<unsigned short>* const m_images[3] = {&image0, &image1, &image2};
};

}  // namespace Tobel
