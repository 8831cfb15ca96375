/*
 * Records which subscriber wants which message names from which node and hands out published
 * batches. A subscriber first gets an id, then subscribes under a node and a name, with one
 * reserved name standing for all messages. publish sorts a batch into one list per subscriber,
 * passes handler-kind messages to the handler on the way, and then signals each list to the
 * connected callbacks.
 */
#include "gpunodes/NodeComHub.h"

#include <algorithm>
#include <boost/signals2/signal.hpp>
#include <map>
#include <mutex>

#include "base/ElementIdHashedString.h"
#include "base/ErrorValue.h"
#include "gpunodes/NodeComHandler.h"

namespace sefra {

namespace {

struct ByHash {
  bool operator()(const ElementIdHashedString& a, const ElementIdHashedString& b) const { return a.hash() < b.hash(); }
};

using NameTable = std::map<std::string, std::vector<int>>;

ErrorValue invalidSubscriber(int subscriberId) { return ErrorValue("Invalid subscriber ID %d", subscriberId); }

// Appends the message for every id in the list kept under name, if any.
void collect(const NameTable& names, const std::string& name, const NodeMessage& message,
             std::map<int, std::vector<NodeMessage>>& deliveries) {
  const auto list = names.find(name);
  if (list == names.end()) return;
  for (int id : list->second) deliveries[id].push_back(message);
}

}  // namespace

struct NodeComHub::State {
  // Guards the subscriber ids and the subscription table, and publish holds it while the handler
  // and the callbacks run. They must not call a hub method that takes it, such as subscribe, as
  // one thread cannot lock a std::mutex twice.
  std::mutex mutex;
  boost::signals2::signal<void(const ElementIdHashedString&, int, std::vector<NodeMessage>)> delivered;
  std::vector<int> subscriberIds;
  // Only counted up, so the id of a removed subscriber is not given out again.
  int nextId = 0;
  std::map<ElementIdHashedString, NameTable, ByHash> subscriptions;

  bool registered(int id) const {
    return std::find(subscriberIds.begin(), subscriberIds.end(), id) != subscriberIds.end();
  }
};

NodeComHub::NodeComHub(NodeComHandler* handler) : handler(handler), state(std::make_unique<State>()) {}

NodeComHub::~NodeComHub() { state->delivered.disconnect_all_slots(); }

void NodeComHub::connect(Callback callback) { state->delivered.connect(std::move(callback)); }

int NodeComHub::addSubscriber() {
  std::lock_guard<std::mutex> lock(state->mutex);
  const int id = state->nextId++;
  state->subscriberIds.push_back(id);
  return id;
}

ErrorValue NodeComHub::removeSubscriber(int subscriberId) {
  std::lock_guard<std::mutex> lock(state->mutex);
  auto& ids = state->subscriberIds;
  const auto found = std::find(ids.begin(), ids.end(), subscriberId);
  if (found == ids.end()) return invalidSubscriber(subscriberId);
  // Subscriptions stay in the table, so cancel them before this call: unsubscribe refuses an id
  // that is no longer registered.
  ids.erase(found);
  return ErrorValue();
}

ErrorValue NodeComHub::subscribe(int subscriberId, const ElementIdHashedString& nodeId, const std::string& name) {
  std::lock_guard<std::mutex> lock(state->mutex);
  if (!state->registered(subscriberId)) return invalidSubscriber(subscriberId);
  // Subscribing twice lists the id twice: each matching message then arrives twice, and one
  // unsubscribe takes away one entry.
  state->subscriptions[nodeId][name].push_back(subscriberId);
  return ErrorValue();
}

ErrorValue NodeComHub::subscribeAll(int subscriberId, const ElementIdHashedString& nodeId) {
  return subscribe(subscriberId, nodeId, kAllMessages);
}

ErrorValue NodeComHub::unsubscribe(int subscriberId, const ElementIdHashedString& nodeId, const std::string& name) {
  std::lock_guard<std::mutex> lock(state->mutex);
  if (!state->registered(subscriberId)) return invalidSubscriber(subscriberId);
  const auto node = state->subscriptions.find(nodeId);
  if (node == state->subscriptions.end()) return ErrorValue();
  const auto list = node->second.find(name);
  if (list == node->second.end()) return ErrorValue();
  auto& ids = list->second;
  const auto found = std::find(ids.begin(), ids.end(), subscriberId);
  if (found == ids.end()) return ErrorValue();
  ids.erase(found);
  // The name goes before the node, because list points into the node's table.
  if (ids.empty()) node->second.erase(list);
  if (node->second.empty()) state->subscriptions.erase(node);
  return ErrorValue();
}

ErrorValue NodeComHub::unsubscribeAll(int subscriberId, const ElementIdHashedString& nodeId) {
  return unsubscribe(subscriberId, nodeId, kAllMessages);
}

ErrorValue NodeComHub::publish(const ElementIdHashedString& nodeId, const std::vector<NodeComMessage>& messages) {
  std::lock_guard<std::mutex> lock(state->mutex);
  const auto node = state->subscriptions.find(nodeId);
  if (node == state->subscriptions.end()) return ErrorValue();
  ErrorValue result;
  std::map<int, std::vector<NodeMessage>> deliveries;
  for (const NodeComMessage& posted : messages) {
    collect(node->second, posted.message.first, posted.message, deliveries);
    // A subscriber listed both under the name and for all messages gets two copies.
    collect(node->second, kAllMessages, posted.message, deliveries);
    if (posted.kind == NodeComMessage::kHandlerKind) result = handler->handleMessage(nodeId, posted.message);
  }
  // Signalled in ascending id order. Every connected callback is called for each id, so a callback
  // has to pick out its own.
  for (const auto& [id, list] : deliveries) state->delivered(nodeId, id, list);
  return result;
}

}  // namespace sefra
