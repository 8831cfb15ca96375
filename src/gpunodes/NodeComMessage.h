#pragma once

#include "gpunodes/NodeMessage.h"

namespace sefra {

// A message posted by a node while it works. Publishing hands messages of
// kind kHandlerKind to the hub's handler as well as to subscribers.
struct NodeComMessage {
  static constexpr int kHandlerKind = 1;

  NodeMessage message;
  int kind = 0;
};

}  // namespace sefra
