#pragma once

#include "gpunodes/NodePortOut.h"
#include "sefra/OpenCLMemory.h"

namespace sefra {

class Gpu;

// An out port owning one OpenCLMemory; in ports connected to it read that very object.
class NodePortOutOpenCL : public NodePortOut {
 public:
  NodePortOutOpenCL(Node* owner, Gpu* gpu, const std::string& name);
  ~NodePortOutOpenCL() override;

  OpenCLMemory& value() { return held; }
  const OpenCLMemory& value() const { return held; }
  // Shares the source's memory object.
  void set(const OpenCLMemory& source);
  // Frees the memory; true when that succeeded.
  bool releaseData() override;

 private:
  OpenCLMemory held;
};

}  // namespace sefra
