#pragma once

#include "gpunodes/NodePortIn.h"

namespace sefra {

// An in port reading the T held by the out value port it is connected to.
// Instances are made in NodePortInValue.cpp.
template <class T>
class NodePortInValue : public NodePortIn {
 public:
  NodePortInValue(Node* owner, const std::string& name);

  // The value of the out port the connected port's node holds under its name
  // now; valid while that port lives. Throws when not connected or when that
  // port is not a value port of T.
  T& get();
};

}  // namespace sefra
