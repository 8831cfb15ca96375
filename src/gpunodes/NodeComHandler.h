#pragma once

#include "gpunodes/NodeMessage.h"

class ElementIdHashedString;
class ErrorValue;

namespace sefra {

// Receives the handler-kind messages a hub publishes.
class NodeComHandler {
 public:
  virtual ~NodeComHandler() = default;
  virtual ErrorValue handleMessage(const ElementIdHashedString& nodeId, NodeMessage message) = 0;
};

}  // namespace sefra
