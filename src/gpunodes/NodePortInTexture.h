#pragma once

#include "gpunodes/NodePortIn.h"

namespace sefra {

class Texture;

// Reads the Texture held by the out port it is connected to, without copying.
class NodePortInTexture : public NodePortIn {
 public:
  NodePortInTexture(Node* owner, const std::string& name);

  // Throws when not connected or connected to a port of another class.
  Texture& get();
};

}  // namespace sefra
