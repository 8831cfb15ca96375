/*
 * Limits connections to out ports of data type Cuda; get marks this port read and returns the held
 * memory by reference.
 */
#include "gpunodes/NodePortInCuda.h"

#include "gpunodes/NodePortOutCuda.h"

namespace sefra {

NodePortInCuda::NodePortInCuda(Node* owner, const std::string& name) : NodePortIn(owner, name, DataType(DataType::Cuda)) {}

CudaMemory& NodePortInCuda::get() { return readOutPortAs<NodePortOutCuda>().value(); }

}  // namespace sefra
