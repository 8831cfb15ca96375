/*
 * Applies one operation to a list of separately allocated RGB images by looping over them and
 * calling the method of the same name on each. The images are created in the constructor and their
 * number does not change afterwards. Pixel operations return nothing, while setAOI and resort32
 * stop at the first image that refuses.
 */
#include "tobel/VendiRGBImgArray.h"

#include "base/ErrorValue.h"
#include "tobel/Alignment.h"

namespace Tobel {

template <class T>
VendiRGBImgArray<T>::VendiRGBImgArray(int32_t count, int32_t lines, int32_t columns) {
  // Tested before the cast to size_t, which would turn -1 into the largest size_t value and make
  // reserve fail with a different exception.
  if (count < 0) throw ErrorValue("VendiRGBImgArray: invalid image count %ld", static_cast<long>(count));
  m_images.reserve(static_cast<size_t>(count));
  // Images are held by pointer, so their addresses stay fixed for the life of the array. If an
  // allocation throws, the images built so far are destroyed with the vector.
  for (int32_t i = 0; i < count; ++i)
    m_images.push_back(std::make_unique<VendiRGBImg<T>>(lines, columns, Alignment(64, 16, 0, 8, 1)));
}

template <class T>
VendiRGBImgArray<T>::~VendiRGBImgArray() = default;

template <class T>
void VendiRGBImgArray<T>::add(T value) {
  for (auto& image : m_images) image->add(value);
}

template <class T>
void VendiRGBImgArray<T>::divide(T value) {
  for (auto& image : m_images) image->divide(value);
}

template <class T>
void VendiRGBImgArray<T>::subtractFrom(T value) {
  for (auto& image : m_images) image->subtractFrom(value);
}

template <class T>
void VendiRGBImgArray<T>::multiply(T value) {
  for (auto& image : m_images) image->multiply(value);
}

template <class T>
void VendiRGBImgArray<T>::shiftRight(int n) {
  for (auto& image : m_images) image->shiftRight(n);
}

template <class T>
void VendiRGBImgArray<T>::set(T value) {
  // Fills the planes directly instead of calling the image's set(value), so no consistency check
  // runs and unequal planes do not throw.
  for (auto& image : m_images)
    for (int32_t c = 0; c < 3; ++c) image->plane(c).fill(value);
}

template <class T>
VendiRGBImgArray<T>& VendiRGBImgArray<T>::operator-=(T value) {
  for (auto& image : m_images) *image -= value;
  return *this;
}

template <class T>
void VendiRGBImgArray<T>::swapBytes() {
  for (auto& image : m_images) image->swapBytes();
}

template <class T>
void VendiRGBImgArray<T>::applyLUT(const vec<T>& lut) {
  for (auto& image : m_images) image->applyLUT(lut);
}

template <class T>
void VendiRGBImgArray<T>::applyLUTs32(const vec<T>* luts) {
  for (auto& image : m_images) image->applyLUTs32(luts);
}

template <class T>
void VendiRGBImgArray<T>::resetAOI() {
  for (auto& image : m_images) image->resetAOI();
}

template <class T>
bool VendiRGBImgArray<T>::setAOI(const AOI& aoi) {
  // Images before the refusing one keep the new AOI. An array without images returns true.
  for (auto& image : m_images)
    if (!image->setAOI(aoi)) return false;
  return true;
}

template <class T>
bool VendiRGBImgArray<T>::resort32(int32_t L) {
  for (auto& image : m_images)
    if (!image->resort32(L)) return false;
  return true;
}

// Each type listed here must also be instantiated in VendiRGBImg.cpp, where the image methods are
// defined.
template class VendiRGBImgArray<unsigned short>;
template class VendiRGBImgArray<int>;

}  // namespace Tobel
