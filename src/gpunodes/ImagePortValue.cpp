/*
 * Points port images at another image's planes and lets go of them again. store and copy end in
 * the same map call and differ only in the alignment reset before it.
 */
#include "gpunodes/ImagePortValue.h"

#include <Imath/half.h>

#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace sefra {

template <class T>
void ImagePortValue::store(Tobel::img<T>& port, const Tobel::img<T>& source) {
  port.map(source);
}

template <class T>
void ImagePortValue::copy(Tobel::img<T>& port, const Tobel::img<T>& source) {
  port.setDefaultAlignment();
  port.map(source);
}

template <class T>
void ImagePortValue::release(Tobel::img<T>& port) {
  Kova::Memory::StandardMemAllocator allocator;
  port.adjust(0, 0, 0, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
}

// The templates are defined only here, so each pixel type a port may hold needs its own line below
// to link.
#define LUMORA_IMAGE_PORT_VALUE(T)                                               \
  template void ImagePortValue::store<T>(Tobel::img<T>&, const Tobel::img<T>&); \
  template void ImagePortValue::copy<T>(Tobel::img<T>&, const Tobel::img<T>&);  \
  template void ImagePortValue::release<T>(Tobel::img<T>&);

LUMORA_IMAGE_PORT_VALUE(unsigned short)
LUMORA_IMAGE_PORT_VALUE(float)
LUMORA_IMAGE_PORT_VALUE(Imath::half)

}  // namespace sefra
