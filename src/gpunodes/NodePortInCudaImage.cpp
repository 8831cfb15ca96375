/*
 * Ties the port's data type to the element type T; get does not consult the requested layout,
 * which is only stored.
 */
#include "gpunodes/NodePortInCudaImage.h"

#include <Imath/half.h>

#include "gpunodes/NodePortOutCudaImage.h"

namespace sefra {

template <class T>
NodePortInCudaImage<T>::NodePortInCudaImage(Node* owner, const std::string& name, int layout)
    : NodePortIn(owner, name, cudaImagePortType<T>()), requestedLayout(layout) {}

template <class T>
CudaImage<T>& NodePortInCudaImage<T>::get() {
  return readOutPortAs<NodePortOutCudaImage<T>>().value();
}

// The member definitions are not in the header, so another element type needs its own line here.
template class NodePortInCudaImage<unsigned short>;
template class NodePortInCudaImage<Imath::half>;

}  // namespace sefra
