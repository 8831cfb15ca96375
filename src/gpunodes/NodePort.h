#pragma once

#include <string>

#include "base/ElementIdHashedString.h"

namespace sefra {

class Node;

// A named connection point of a node. Its id joins the owner's two id parts
// with a colon as the first part and takes the port name as the second.
class NodePort {
 public:
  NodePort(Node* owner, const std::string& name);
  NodePort(const NodePort&) = default;
  NodePort& operator=(const NodePort&) = default;
  virtual ~NodePort();

  const std::string& name() const { return portId.second(); }
  const ElementIdHashedString& id() const { return portId; }
  Node* owner() const { return ownerNode; }
  // Used when a node's ports move to another node object.
  void setOwner(Node* node) { ownerNode = node; }

  // An out port is stale until a value is stored and again once its node
  // invalidates its outputs.
  bool isStale() const { return stale; }
  void setStale(bool value) { stale = value; }

 private:
  Node* ownerNode;
  ElementIdHashedString portId;
  bool stale = true;
};

}  // namespace sefra
