/*
 * Builds a node in the graph "Graph" and answers port lookups from its two name maps, giving null
 * for unknown names; invalidating marks held out ports stale.
 */
#include "TestNode.h"

TestNode::TestNode(const std::string& name, int type) : sefra::Node(ElementIdHashedString("Graph", name)), type(type) {}

sefra::NodePortOut* TestNode::outPort(const std::string& name) {
  const auto found = outs.find(name);
  return found == outs.end() ? nullptr : found->second;
}

sefra::NodePortIn* TestNode::inPort(const std::string& name) {
  const auto found = ins.find(name);
  return found == ins.end() ? nullptr : found->second;
}

void TestNode::invalidateOutputs() {
  for (auto& entry : outs) entry.second->setStale(true);
}
