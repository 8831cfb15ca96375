#pragma once

#include "gpunodes/NodePortIn.h"

namespace sefra {

class CudaMemory;

// Reads the CudaMemory held by the out port it is connected to, without copying.
class NodePortInCuda : public NodePortIn {
 public:
  NodePortInCuda(Node* owner, const std::string& name);

  // Throws when not connected or connected to a port of another class.
  CudaMemory& get();
};

}  // namespace sefra
