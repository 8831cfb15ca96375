#pragma once

#include "gpunodes/NodePortIn.h"

namespace sefra {

template <class T>
class CudaImage;

// Reads the CudaImage<T> held by the out port it is connected to, without copying.
// Instances for unsigned short and half.
template <class T>
class NodePortInCudaImage : public NodePortIn {
 public:
  // The layout asked of the producer: -1 none, 0 interleaved, 1 planar.
  NodePortInCudaImage(Node* owner, const std::string& name, int layout);

  // Throws when not connected or connected to a port of another class.
  CudaImage<T>& get();

  int layout() const { return requestedLayout; }
  void setLayout(int value) { requestedLayout = value; }

 private:
  int requestedLayout;
};

}  // namespace sefra
