/*
 * Keeps OpenCL memory for connected in ports: a set assigns it and then clears the stale flag, and
 * a release reports whether freeing worked.
 */
#include "gpunodes/NodePortOutOpenCL.h"

#include "base/ErrorValue.h"

namespace sefra {

NodePortOutOpenCL::NodePortOutOpenCL(Node* owner, Gpu* gpu, const std::string& name)
    : NodePortOut(owner, name, DataType(DataType::OpenClMemory)), held(gpu) {}

NodePortOutOpenCL::~NodePortOutOpenCL() = default;

void NodePortOutOpenCL::set(const OpenCLMemory& source) {
  held = source;
  setStale(false);
}

bool NodePortOutOpenCL::releaseData() {
  return !held.free().isError;
}

}  // namespace sefra
