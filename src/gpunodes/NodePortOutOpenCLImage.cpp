/*
 * Keeps one OpenCL image for connected in ports, with the element type choosing the port's data
 * type. A set assigns the image before clearing the stale flag; a release request is declined and
 * changes nothing.
 */
#include "gpunodes/NodePortOutOpenCLImage.h"

#include <Imath/half.h>

namespace sefra {

template <>
DataType openCLImagePortType<unsigned short>() {
  return DataType(DataType::OpenClImage);
}

template <>
DataType openCLImagePortType<Imath::half>() {
  return DataType(DataType::HalfOpenClImage);
}

template <class T>
NodePortOutOpenCLImage<T>::NodePortOutOpenCLImage(Node* owner, Gpu* gpu, const std::string& name)
    : NodePortOut(owner, name, openCLImagePortType<T>()), held(gpu) {}

template <class T>
NodePortOutOpenCLImage<T>::~NodePortOutOpenCLImage() = default;

template <class T>
void NodePortOutOpenCLImage<T>::set(const OpenCLImage<T>& source) {
  held = source;
  setStale(false);
}

template <class T>
bool NodePortOutOpenCLImage<T>::releaseData() {
  return false;
}

// A further element type needs an openCLImagePortType specialization as well as an instantiation
// here.
template class NodePortOutOpenCLImage<unsigned short>;
template class NodePortOutOpenCLImage<Imath::half>;

}  // namespace sefra
