#pragma once

namespace sefra {

// A node of the processing graph. Nodes are configured by named messages and
// answer each with one of these result codes.
class Node {
 public:
  enum MsgReturnType : int {
    MsgHandled = 0,      // taken, whether or not it changed anything
    MsgUnknownType = 1,  // no handler and no parameter of that name
    MsgInvalidValue = 2  // the value cannot be taken
  };
};

}  // namespace sefra
