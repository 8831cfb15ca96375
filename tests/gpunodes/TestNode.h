#pragma once

#include <map>
#include <string>
#include <vector>

#include "gpunodes/Node.h"
#include "gpunodes/NodePortIn.h"
#include "gpunodes/NodePortOut.h"

// A node whose ports the test owns and lists under their names; the node
// only finds them.
class TestNode : public sefra::Node {
 public:
  explicit TestNode(const std::string& name = "Node", int type = 0);

  int nodeType() const override { return type; }
  int classTag() const override { return 0; }
  std::vector<PortIdPair> portMapping() const override { return {}; }
  sefra::NodePortOut* outPort(const std::string& name) override;
  sefra::NodePortIn* inPort(const std::string& name) override;
  void invalidateOutputs() override;
  void reparentPorts() override {}

  // The port the node holds under its name from now on.
  void hold(sefra::NodePortOut* port) { outs[port->name()] = port; }
  void hold(sefra::NodePortIn* port) { ins[port->name()] = port; }

 private:
  int type;
  std::map<std::string, sefra::NodePortOut*> outs;
  std::map<std::string, sefra::NodePortIn*> ins;
};
