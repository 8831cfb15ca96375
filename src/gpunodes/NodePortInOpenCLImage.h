#pragma once

#include "gpunodes/NodePortIn.h"

namespace sefra {

template <class T>
class OpenCLImage;

// Reads the OpenCLImage<T> held by the out port it is connected to, without copying.
// Instances for unsigned short and half.
template <class T>
class NodePortInOpenCLImage : public NodePortIn {
 public:
  NodePortInOpenCLImage(Node* owner, const std::string& name);

  // Throws when not connected or connected to a port of another class.
  OpenCLImage<T>& get();
};

}  // namespace sefra
