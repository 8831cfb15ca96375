/*
 * Limits connections to out ports of data type OpenClMemory; get marks this port read and returns
 * the held memory by reference.
 */
#include "gpunodes/NodePortInOpenCL.h"

#include "gpunodes/NodePortOutOpenCL.h"

namespace sefra {

NodePortInOpenCL::NodePortInOpenCL(Node* owner, const std::string& name) : NodePortIn(owner, name, DataType(DataType::OpenClMemory)) {}

OpenCLMemory& NodePortInOpenCL::get() { return readOutPortAs<NodePortOutOpenCL>().value(); }

}  // namespace sefra
