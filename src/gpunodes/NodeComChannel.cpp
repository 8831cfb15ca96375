/*
 * Collects a node's messages between open and close and hands them to the hub as one batch. Each
 * operation first checks for a hub, and a second open is refused until close.
 */
#include "gpunodes/NodeComChannel.h"

#include "base/ErrorValue.h"
#include "gpunodes/NodeComHub.h"

namespace sefra {

namespace {
ErrorValue noHub() { return ErrorValue("internal error: no message hub"); }
}  // namespace

NodeComChannel::NodeComChannel(NodeComHub* hub) : hub(hub) {}

ErrorValue NodeComChannel::open(const ElementIdHashedString& nodeId) {
  if (!hub) return noHub();
  if (opened) return ErrorValue("Channel is still opened by node '%s'", ownerId.toString().c_str());
  opened = true;
  ownerId = nodeId;
  return ErrorValue();
}

ErrorValue NodeComChannel::post(const NodeMessage& message, int kind) {
  if (!hub) return noHub();
  if (!opened) return ErrorValue("Channel is not open");
  pending.push_back(NodeComMessage{message, kind});
  return ErrorValue();
}

ErrorValue NodeComChannel::close() {
  if (!hub) return noHub();
  ErrorValue result = hub->publish(ownerId, pending);
  // Cleared whatever the hub answers, so a batch whose publish returned an error is not sent again
  // by the next close.
  pending.clear();
  opened = false;
  return result;
}

}  // namespace sefra
