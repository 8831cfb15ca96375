/*
 * Keeps one CUDA image for connected in ports, with the element type choosing the port's data
 * type. A set assigns the image before clearing the stale flag; a release request is declined and
 * changes nothing.
 */
#include "gpunodes/NodePortOutCudaImage.h"

#include <Imath/half.h>

namespace sefra {

template <>
DataType cudaImagePortType<unsigned short>() {
  return DataType(DataType::CudaImage);
}

template <>
DataType cudaImagePortType<Imath::half>() {
  return DataType(DataType::HalfCudaImage);
}

template <class T>
NodePortOutCudaImage<T>::NodePortOutCudaImage(Node* owner, Gpu* gpu, const std::string& name)
    : NodePortOut(owner, name, cudaImagePortType<T>()), held(gpu) {}

template <class T>
NodePortOutCudaImage<T>::~NodePortOutCudaImage() = default;

template <class T>
void NodePortOutCudaImage<T>::set(const CudaImage<T>& source) {
  held = source;
  setStale(false);
}

template <class T>
bool NodePortOutCudaImage<T>::releaseData() {
  return false;
}

// The member definitions are visible only here, so an element type without an instantiation fails
// at link time.
template class NodePortOutCudaImage<unsigned short>;
template class NodePortOutCudaImage<Imath::half>;

}  // namespace sefra
