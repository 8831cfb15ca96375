#pragma once

#include <vector>

#include "gpunodes/DataType.h"
#include "gpunodes/NodePort.h"
#include "metadata/MetaDatumMap.h"

namespace sefra {

class NodePortIn;

// A port publishing one value, with the metadata that travels with it, to
// the in ports connected to it.
class NodePortOut : public NodePort {
 public:
  NodePortOut(Node* owner, const std::string& name, const DataType& type);
  // Copies start without connected in ports; assignment keeps the target's.
  NodePortOut(const NodePortOut& other);
  NodePortOut& operator=(const NodePortOut& other);
  // The in ports still connected are left unconnected.
  ~NodePortOut() override;

  DataType dataType() const { return type; }
  std::vector<NodePortIn*> connectedInPorts() const;
  // Removes every entry of the in port, keeping the others' order.
  void disconnect(NodePortIn* in);

  MetaDatumMap& metaData() { return meta; }
  void setMetaData(const MetaDatumMap& data) { meta = data; }

  // Frees or empties the value; what the flag means is the port class's.
  virtual bool releaseData() = 0;

 private:
  friend class NodePortIn;

  // An in port connected to this one, with its pointer to this port, which
  // the out port clears when it goes first.
  struct Reader {
    NodePortIn* port;
    NodePortOut** link;
  };

  // Lists the in port once.
  void addReader(NodePortIn* in, NodePortOut** link);

  MetaDatumMap meta;
  DataType type;
  std::vector<Reader> readers;
};

}  // namespace sefra
