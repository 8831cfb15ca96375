/*
 * Handles three unsigned short RGB images as a unit, nine planes in all. Images are either
 * allocated separately or laid over one shared buffer by map, which cuts the buffer into thirds
 * and lets each image cut its own third again. The other operations forward to the images through
 * a pointer table.
 */
#include "tobel/VendiRGBImgTriple.h"

#include <algorithm>
#include <climits>

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"

namespace Tobel {

using Image = VendiRGBImg<unsigned short>;

VendiRGBImgTriple::VendiRGBImgTriple() = default;

VendiRGBImgTriple::VendiRGBImgTriple(int32_t lines, int32_t columns)
    : image0(lines, columns, Alignment(64, 16, 0, 8, 1)),
      image1(lines, columns, Alignment(64, 16, 0, 8, 1)),
      image2(lines, columns, Alignment(64, 16, 0, 8, 1)) {}

// The result can be dropped because the image's map reports a failed plane by throwing, not by
// returning false.
VendiRGBImgTriple::VendiRGBImgTriple(int32_t lines, int32_t columns, MemBuffer buffer) { map(lines, columns, buffer); }

bool VendiRGBImgTriple::map(int32_t lines, int32_t columns, MemBuffer buffer) {
  // Image k starts 3k planes into the buffer (a block of three planes is
  // one plane of three times the lines) and splits its third itself.
  const int32_t imageLines = static_cast<int32_t>(std::min<int64_t>(int64_t{lines} * 3, INT32_MAX));
  // Example with 100 lines, 50 columns, no padding and 90000 bytes: a plane has 10000 bytes and
  // imageLines is 300, so image 1 starts at byte 30000 with 30000 bytes, and its G plane at byte
  // 40000. The 2 is the element size of unsigned short in bytes.
  for (int32_t k = 0; k < 3; ++k)
    if (!m_images[k]->map(lines, columns, planeOfBuffer(buffer, imageLines, columns, 2, k, 3))) return false;
  return true;
}

void VendiRGBImgTriple::add(unsigned short value) {
  eachImage([value](Image& image) { image.add(value); });
}

void VendiRGBImgTriple::divide(unsigned short value) {
  eachImage([value](Image& image) { image.divide(value); });
}

void VendiRGBImgTriple::subtractFrom(unsigned short value) {
  eachImage([value](Image& image) { image.subtractFrom(value); });
}

void VendiRGBImgTriple::multiply(unsigned short value) {
  eachImage([value](Image& image) { image.multiply(value); });
}

void VendiRGBImgTriple::shiftRight(int n) {
  eachImage([n](Image& image) { image.shiftRight(n); });
}

void VendiRGBImgTriple::set(unsigned short value) {
  // Goes to the planes directly, so the consistency check in the image's set(value) is not run.
  eachImage([value](Image& image) {
    for (int32_t c = 0; c < 3; ++c) image.plane(c).fill(value);
  });
}

VendiRGBImgTriple& VendiRGBImgTriple::operator-=(unsigned short value) {
  eachImage([value](Image& image) { image -= value; });
  return *this;
}

void VendiRGBImgTriple::swapBytes() {
  eachImage([](Image& image) { image.swapBytes(); });
}

void VendiRGBImgTriple::resetAOI() {
  eachImage([](Image& image) { image.resetAOI(); });
}

bool VendiRGBImgTriple::setAOI(const AOI& aoi) {
  // If image 1 refuses, image 0 keeps the new AOI and image 2 is not asked.
  for (Image* image : m_images)
    if (!image->setAOI(aoi)) return false;
  return true;
}

}  // namespace Tobel
