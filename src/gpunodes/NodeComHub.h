#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpunodes/NodeComMessage.h"

class ElementIdHashedString;
class ErrorValue;

namespace sefra {

class NodeComHandler;

// Delivers the messages nodes publish to the subscribers of each node, by
// message name or for every message ("*"): each interested subscriber gets one
// call per publish with its messages in posting order. Nodes are told apart by
// the hash of their id alone.
//
// Every operation but connect runs under one non-recursive lock, held through
// the handler calls and the deliveries of a publish: a handler or callback must
// not call back into the same hub.
class NodeComHub {
 public:
  using Callback =
      std::function<void(const ElementIdHashedString& nodeId, int subscriberId, std::vector<NodeMessage> messages)>;

  // The handler is not owned; it must be set when handler-kind messages are
  // published.
  explicit NodeComHub(NodeComHandler* handler);
  NodeComHub(const NodeComHub&) = delete;
  NodeComHub& operator=(const NodeComHub&) = delete;
  virtual ~NodeComHub();

  // Connected for the hub's lifetime, called in connection order.
  void connect(Callback callback);

  // Ids are never handed out twice, so a removed subscriber's deliveries never
  // reach a newer one.
  int addSubscriber();
  ErrorValue removeSubscriber(int subscriberId);
  ErrorValue subscribe(int subscriberId, const ElementIdHashedString& nodeId, const std::string& name);
  ErrorValue subscribeAll(int subscriberId, const ElementIdHashedString& nodeId);
  // Removes one occurrence of that one subscription; the subscriber stays
  // registered.
  ErrorValue unsubscribe(int subscriberId, const ElementIdHashedString& nodeId, const std::string& name);
  ErrorValue unsubscribeAll(int subscriberId, const ElementIdHashedString& nodeId);

  // Returns the handler's result for the last handler-kind message, or
  // success. A node nobody subscribed to publishes nothing, not even to the
  // handler.
  ErrorValue publish(const ElementIdHashedString& nodeId, const std::vector<NodeComMessage>& messages);

  static constexpr const char* kAllMessages = "*";

 private:
  struct State;

  NodeComHandler* handler;
  std::unique_ptr<State> state;
};

}  // namespace sefra
