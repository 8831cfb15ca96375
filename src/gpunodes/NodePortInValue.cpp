/*
 * Reads typed values from value ports, with the data type derived from T. connect compares data
 * types only, while get also checks on each read that the port found is a NodePortOutValue of the
 * same T.
 */
#include "gpunodes/NodePortInValue.h"

#include "gpunodes/LargeVector.h"
#include "gpunodes/NodePortOutValue.h"
#include "gpunodes/VariantValueTableData.h"
#include "tobel/img.h"

namespace sefra {

template <class T>
NodePortInValue<T>::NodePortInValue(Node* owner, const std::string& name)
    : NodePortIn(owner, name, valuePortType<T>()) {}

template <class T>
T& NodePortInValue<T>::get() {
  return readOutPortAs<NodePortOutValue<T>>().value();
}

// The member templates are defined in this source file, so a further T needs its own line here.
template class NodePortInValue<bool>;
template class NodePortInValue<double>;
template class NodePortInValue<std::vector<double>>;
template class NodePortInValue<std::vector<std::pair<double, double>>>;
template class NodePortInValue<VariantValueTableData>;
template class NodePortInValue<LargeVector<unsigned char>>;
template class NodePortInValue<LargeVector<unsigned short>>;
template class NodePortInValue<Tobel::img<Imath::half>>;
template class NodePortInValue<NodeMessage>;

}  // namespace sefra
