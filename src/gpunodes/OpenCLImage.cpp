/*
 * Stands in for OpenCL images in a build without OpenCL. Construction from a Gpu alone yields an
 * empty image with zero dimensions, and release passes through to the base class. Transfers in
 * either direction throw through one shared helper, while allocate hands the same message back as
 * a return value.
 */
#include "gpunodes/OpenCLImage.h"

#include <Imath/half.h>

#include "base/ErrorValue.h"

namespace sefra {

namespace {

[[noreturn]] void failWithoutOpenCL() { throw ErrorValue("Compiled without OpenCL"); }

}  // namespace

template <>
const char* OpenCLElement<unsigned short>::kernelTypeName() {
  return "unsigned short";
}

template <>
const char* OpenCLElement<Imath::half>::kernelTypeName() {
  return "cl_half";
}

template <class T>
OpenCLImage<T>::OpenCLImage(Gpu* gpu) : OpenCLMemory(gpu) {}

// The copy throws, so no object comes into being; the base part built before it is destroyed
// again.
template <class T>
OpenCLImage<T>::OpenCLImage(Gpu* gpu, const Tobel::img<T>& image) : OpenCLMemory(gpu) {
  copyFromImage(image);
}

template <class T>
OpenCLImage<T>::OpenCLImage(Gpu* gpu, Texture& texture, int planar) : OpenCLMemory(gpu) {
  copyFromTexture(texture, planar);
}

template <class T>
OpenCLImage<T>::~OpenCLImage() = default;

// Callers must check the result, since nothing is thrown here.
template <class T>
ErrorValue OpenCLImage<T>::allocate(uint64_t, uint64_t) {
  return ErrorValue("Compiled without OpenCL");
}

template <class T>
ErrorValue OpenCLImage<T>::release() {
  return free();
}

template <class T>
void OpenCLImage<T>::copyFromImage(const Tobel::img<T>&) {
  failWithoutOpenCL();
}

template <class T>
void OpenCLImage<T>::copyToImage(Tobel::img<T>&) const {
  failWithoutOpenCL();
}

template <class T>
void OpenCLImage<T>::copyFromTexture(Texture&, int) {
  failWithoutOpenCL();
}

template <class T>
void OpenCLImage<T>::copyToTexture(Texture&) const {
  failWithoutOpenCL();
}

template class OpenCLImage<unsigned short>;
template class OpenCLImage<Imath::half>;

}  // namespace sefra
