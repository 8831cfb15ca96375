/*
 * Holds a CudaMemory constructed from the given Gpu and publishes it as a port of data type Cuda.
 */
#include "gpunodes/NodePortOutCuda.h"

namespace sefra {

NodePortOutCuda::NodePortOutCuda(Node* owner, Gpu* gpu, const std::string& name)
    : NodePortOut(owner, name, DataType(DataType::Cuda)), held(gpu) {}

NodePortOutCuda::~NodePortOutCuda() = default;

void NodePortOutCuda::set(const CudaMemory& source) {
  // Assigned before the stale flag is cleared, so an assignment that throws does not mark the port
  // fresh.
  held = source;
  setStale(false);
}

bool NodePortOutCuda::releaseData() {
  return false;
}

}  // namespace sefra
