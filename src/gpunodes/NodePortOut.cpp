/*
 * Keeps the out port's side of each connection: a list of in ports, each with the address of its
 * pointer back to this port. NodePortIn adds and removes the entries, and the destructor uses the
 * addresses to unlink whoever is left.
 */
#include "gpunodes/NodePortOut.h"

#include <algorithm>

namespace sefra {

NodePortOut::NodePortOut(Node* owner, const std::string& name, const DataType& type)
    : NodePort(owner, name), type(type) {}

// The readers are not copied because their pointers name the other port, not this one.
NodePortOut::NodePortOut(const NodePortOut& other) : NodePort(other), meta(other.meta), type(other.type) {}

NodePortOut& NodePortOut::operator=(const NodePortOut& other) {
  if (&other == this) return *this;
  NodePort::operator=(other);
  meta = other.meta;
  type = other.type;
  return *this;
}

NodePortOut::~NodePortOut() {
  // A pointer is cleared only while it still names this port, so one that has moved on is left
  // alone.
  for (const Reader& reader : readers)
    if (*reader.link == this) *reader.link = nullptr;
}

std::vector<NodePortIn*> NodePortOut::connectedInPorts() const {
  std::vector<NodePortIn*> ports;
  ports.reserve(readers.size());
  for (const Reader& reader : readers) ports.push_back(reader.port);
  return ports;
}

// Removes the listing only; resetting the in port's own pointer is left to the caller, as
// NodePortIn::connect does.
void NodePortOut::disconnect(NodePortIn* in) {
  readers.erase(
      std::remove_if(readers.begin(), readers.end(), [in](const Reader& reader) { return reader.port == in; }),
      readers.end());
}

void NodePortOut::addReader(NodePortIn* in, NodePortOut** link) {
  const auto listed = [in](const Reader& reader) { return reader.port == in; };
  if (std::none_of(readers.begin(), readers.end(), listed)) readers.push_back({in, link});
}

}  // namespace sefra
