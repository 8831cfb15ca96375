/*
 * Links an in port to its out port and resolves that link anew on each read. connect keeps a raw
 * pointer and lists the in port at the out port together with the pointer's address, so that the
 * out port can clear it on destruction. Reads then ask the connected port's owner for the port it
 * holds under that name now.
 */
#include "gpunodes/NodePortIn.h"

#include "base/ErrorValue.h"
#include "gpunodes/Node.h"
#include "gpunodes/NodePortOut.h"

namespace sefra {

NodePortIn::NodePortIn(Node* owner, const std::string& name, const DataType& type)
    : NodePort(owner, name), type(type) {}

NodePortIn::NodePortIn(const NodePortIn& other) = default;

NodePortIn& NodePortIn::operator=(const NodePortIn& other) {
  if (&other == this) return *this;
  NodePort::operator=(other);
  // The copy is not listed at its new out port, but must not stay listed at
  // the old one either.
  if (connected && connected != other.connected) connected->disconnect(this);
  connected = other.connected;
  unread = other.unread;
  portTag = other.portTag;
  type = other.type;
  return *this;
}

NodePortIn::~NodePortIn() {
  if (connected) connected->disconnect(this);
}

void NodePortIn::connect(NodePortOut* out) {
  if (!out) {
    if (connected) connected->disconnect(this);
    connected = nullptr;
    return;
  }
  // Tested before the old port is left, so a refusal keeps the present connection.
  if (out->dataType() != type)
    throw ErrorValue("%s input port cannot be connected with %s output port", type.name().c_str(),
                     out->dataType().name().c_str());
  // Connecting to the same port again skips this, and addReader ignores the repeat, so the in port
  // keeps its place in the reader list.
  if (connected && connected != out) connected->disconnect(this);
  out->addReader(this, &connected);
  connected = out;
}

NodePortOut& NodePortIn::currentOutPort() const {
  // Only the owner and name of the connected port are used, so a node that now holds another port
  // object under that name is read through the new one.
  NodePortOut* current = connected ? connected->owner()->outPort(connected->name()) : nullptr;
  if (!current) throw ErrorValue("Port '%s' is not connected to an out port.", id().toString().c_str());
  return *current;
}

// Tests the link first so that get reports an unconnected port in its own words; metaData skips
// this and gives currentOutPort's message.
NodePortOut& NodePortIn::connectedOutPort() const {
  if (!connected) throw ErrorValue("Node port %s is not connected", name().c_str());
  return currentOutPort();
}

void NodePortIn::throwWrongClass(const NodePortOut& found) const {
  throw ErrorValue("Node port %s is connected to out port '%s' of another class", name().c_str(),
                   found.id().toString().c_str());
}

MetaDatumMap NodePortIn::metaData() const { return currentOutPort().metaData(); }

}  // namespace sefra
