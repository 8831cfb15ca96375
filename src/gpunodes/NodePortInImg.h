#pragma once

#include "gpunodes/NodePortIn.h"

namespace Tobel {
template <class T>
class img;
}

namespace sefra {

// Reads the Tobel::img<unsigned short> held by the out port it is connected to, without copying.
class NodePortInImg : public NodePortIn {
 public:
  NodePortInImg(Node* owner, const std::string& name);

  // Throws when not connected or connected to a port of another class.
  Tobel::img<unsigned short>& get();
  // The same without marking the port read.
  const Tobel::img<unsigned short>& get() const;
};

}  // namespace sefra
