#pragma once

#include "gpunodes/ErrorValueTyped.h"

namespace sefra {

// How a message was taken, by a node or by its parameters: the typed code of
// a message's result.
struct NodeMessageCodes {
  enum MsgReturnType : int {
    MsgHandled = 0,      // taken, whether or not it changed anything
    MsgUnknownType = 1,  // no handler and no parameter of that name
    MsgInvalidValue = 2  // the value cannot be taken
  };
};

using NodeMessageResult = ErrorValueTyped<NodeMessageCodes::MsgReturnType>;

}  // namespace sefra
