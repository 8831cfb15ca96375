#pragma once

#include <vector>

#include "base/ElementIdHashedString.h"
#include "gpunodes/NodeComMessage.h"

class ErrorValue;

namespace sefra {

class NodeComHub;

// The messages one node posts while it works, published through the hub when
// the channel closes. Belongs to one node and has no lock.
class NodeComChannel {
 public:
  // The hub is not owned and may be null; every operation then fails.
  explicit NodeComChannel(NodeComHub* hub);

  ErrorValue open(const ElementIdHashedString& nodeId);
  ErrorValue post(const NodeMessage& message, int kind);
  // Publishes what was posted (also when not open) and closes. Should the
  // publish throw, the channel stays open with its messages.
  ErrorValue close();

  // The node that opened the channel last.
  const ElementIdHashedString& owner() const { return ownerId; }
  bool isOpen() const { return opened; }

 private:
  NodeComHub* hub;
  ElementIdHashedString ownerId;
  bool opened = false;
  std::vector<NodeComMessage> pending;
};

}  // namespace sefra
