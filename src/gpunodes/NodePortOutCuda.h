#pragma once

#include "gpunodes/NodePortOut.h"
#include "sefra/CudaMemory.h"

namespace sefra {

class Gpu;

// An out port owning one CudaMemory; in ports connected to it read that very object.
class NodePortOutCuda : public NodePortOut {
 public:
  NodePortOutCuda(Node* owner, Gpu* gpu, const std::string& name);
  ~NodePortOutCuda() override;

  CudaMemory& value() { return held; }
  const CudaMemory& value() const { return held; }
  // Shares the source's device memory.
  void set(const CudaMemory& source);
  // Keeps the memory; false.
  bool releaseData() override;

 private:
  CudaMemory held;
};

}  // namespace sefra
