#include "gpunodes/NodePortOut.h"

#include <algorithm>

#include "gpunodes/NodePortIn.h"

namespace sefra {

NodePortOut::NodePortOut(Node* owner, const std::string& name, const DataType& type)
    : NodePort(owner, name), type(type) {}

NodePortOut::NodePortOut(const NodePortOut& other) : NodePort(other), meta(other.meta), type(other.type) {}

NodePortOut& NodePortOut::operator=(const NodePortOut& other) {
  if (&other == this) return *this;
  NodePort::operator=(other);
  meta = other.meta;
  type = other.type;
  return *this;
}

NodePortOut::~NodePortOut() {
  for (NodePortIn* in : inPorts)
    if (in->connected == this) in->connected = nullptr;
}

void NodePortOut::disconnect(NodePortIn* in) { inPorts.erase(std::remove(inPorts.begin(), inPorts.end(), in), inPorts.end()); }

}  // namespace sefra
