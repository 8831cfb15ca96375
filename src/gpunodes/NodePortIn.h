#pragma once

#include <cstdint>

#include "gpunodes/DataType.h"
#include "gpunodes/NodePort.h"

class MetaDatumMap;

namespace sefra {

class NodePortOut;

// A port reading from at most one out port of the same data type. The out
// port lists the in ports connected to it; either side leaves the other when
// it is destroyed, so neither keeps a pointer to a destroyed port.
class NodePortIn : public NodePort {
 public:
  NodePortIn(Node* owner, const std::string& name, const DataType& type);
  // A copy reads from the same out port without being listed there.
  NodePortIn(const NodePortIn& other);
  NodePortIn& operator=(const NodePortIn& other);
  ~NodePortIn() override;

  // Connects to the out port, leaving a previous one; null disconnects. An out
  // port of another data type is refused with a thrown ErrorValue and nothing
  // changes.
  void connect(NodePortOut* out);
  NodePortOut* connectedPort() const { return connected; }
  DataType dataType() const { return type; }

  // A copy of the metadata of the out port the connected port's node holds
  // under that name; throws when not connected.
  MetaDatumMap metaData() const;

  bool isUnread() const { return unread; }
  int32_t tag() const { return portTag; }
  void setTag(int32_t value) { portTag = value; }

 protected:
  // The port of the connected port's name that its node holds now; throws
  // "Port '...' is not connected to an out port." without one.
  NodePortOut& currentOutPort() const;
  // For get: the current out port as the class the port reads, marking the
  // port read. Throws "Node port ... is not connected" when unconnected and
  // when the port found is of another class.
  template <class OutPort>
  OutPort& readOutPortAs() {
    OutPort& port = peekOutPortAs<OutPort>();
    unread = false;
    return port;
  }
  // The same without marking the port read.
  template <class OutPort>
  OutPort& peekOutPortAs() const {
    NodePortOut& found = connectedOutPort();
    auto* port = dynamic_cast<OutPort*>(&found);
    if (!port) throwWrongClass(found);
    return *port;
  }

 private:
  NodePortOut& connectedOutPort() const;
  [[noreturn]] void throwWrongClass(const NodePortOut& found) const;

  NodePortOut* connected = nullptr;
  bool unread = false;
  int32_t portTag = -1;
  DataType type;
};

}  // namespace sefra
