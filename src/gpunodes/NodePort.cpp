/*
 * Builds a port's id once, from the non-null owner given at construction; setOwner does not
 * rebuild it.
 */
#include "gpunodes/NodePort.h"

#include "gpunodes/Node.h"

namespace sefra {

namespace {

ElementIdHashedString portIdOf(const Node* owner, const std::string& name) {
  const ElementIdHashedString nodeId = owner->elementId();
  // Node id parts "a" and "b" with port name "out" give "a:b" and "out".
  return ElementIdHashedString(nodeId.first() + ":" + nodeId.second(), name);
}

}  // namespace

NodePort::NodePort(Node* owner, const std::string& name) : ownerNode(owner), portId(portIdOf(owner, name)) {}

NodePort::~NodePort() = default;

}  // namespace sefra
