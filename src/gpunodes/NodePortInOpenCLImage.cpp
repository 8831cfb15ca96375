/*
 * Ties the port's data type to the element type T, so connect refuses an out port whose data type
 * differs.
 */
#include "gpunodes/NodePortInOpenCLImage.h"

#include <Imath/half.h>

#include "gpunodes/NodePortOutOpenCLImage.h"

namespace sefra {

template <class T>
NodePortInOpenCLImage<T>::NodePortInOpenCLImage(Node* owner, const std::string& name)
    : NodePortIn(owner, name, openCLImagePortType<T>()) {}

template <class T>
OpenCLImage<T>& NodePortInOpenCLImage<T>::get() {
  return readOutPortAs<NodePortOutOpenCLImage<T>>().value();
}

// The member definitions are not in the header, so another element type needs its own line here.
template class NodePortInOpenCLImage<unsigned short>;
template class NodePortInOpenCLImage<Imath::half>;

}  // namespace sefra
