#pragma once

#include "gpunodes/NodePortIn.h"

namespace sefra {

class OpenCLMemory;

// Reads the OpenCLMemory held by the out port it is connected to, without copying.
class NodePortInOpenCL : public NodePortIn {
 public:
  NodePortInOpenCL(Node* owner, const std::string& name);

  // Throws when not connected or connected to a port of another class.
  OpenCLMemory& get();
};

}  // namespace sefra
