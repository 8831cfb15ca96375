/*
 * Provides the behaviour nodes share: messages record new settings, and the next processing step
 * hands changed threading settings to the parallel processor. That step also runs initialize once,
 * before the threading change. Messages with other names go on to the parameters, and channel
 * calls are passed to the hub channel if one is set.
 */
#include "gpunodes/Node.h"

#include <string>

#include "base/ErrorValue.h"
#include "gpunodes/GenericParallelProcessor.h"
#include "gpunodes/NodeComChannel.h"
#include "gpunodes/NodeParameters.h"

namespace sefra {

Node::Node(const ElementIdHashedString& id)
    : ErrorObject(0, id.toString().c_str()), id(id), params(std::make_unique<NodeParameters>()) {}

Node::~Node() = default;

bool Node::isSameNode(const Node& other) const { return other.id.hash() == id.hash(); }

void Node::initialize() { printDebug("Initializing"); }

void Node::process() { baseProcess(); }

void Node::baseProcess() {
  if (!initialized) {
    // Set before the call, so an initialize that throws is not tried again by later steps.
    initialized = true;
    initialize();
  }
  if (!threadsChanged && !modelChanged) return;
  const ErrorValue applied = applyThreading();
  if (applied.isError) throw applied;
}

ElementIdHashedString Node::elementId() const { return id; }

// A failed threading change leaves here as a thrown ErrorValue, not as the returned value, which
// is always a success.
ErrorValue Node::prepare() {
  baseProcess();
  return ErrorValue();
}

bool Node::isInitialized() const { return initialized; }

int Node::numThreads() const { return threads; }

ErrorValue Node::applyThreading() {
  if (!processor) return ErrorValue();
  ErrorValue result = processor->setThreadingModel(threadingModel);
  if (result.isError) return result.append("setThreadingModel failed");
  result = processor->setNumThreads(threads);
  if (result.isError) return result.append("setNumThreads failed");
  // Cleared only once both settings are accepted. With a count of -1 setNumThreads refuses, the
  // flags stay up, and each later step tries and throws again until a valid count arrives.
  threadsChanged = false;
  modelChanged = false;
  return result;
}

void Node::setParallelProcessor(GenericParallelProcessor* newProcessor) { processor = newProcessor; }

void Node::setActive(ThreadPool* pool) {
  active = pool;
  if (processor) processor->setActive(active);
}

ErrorValue Node::openChannel() { return hubChannel ? hubChannel->open(id) : ErrorValue(); }

ErrorValue Node::postMessage(const NodeMessage& message, int kind) {
  return hubChannel ? hubChannel->post(message, kind) : ErrorValue();
}

ErrorValue Node::closeChannel() { return hubChannel ? hubChannel->close() : ErrorValue(); }

Node::MessageResult Node::processMessage(const NodeMessage& message) {
  if (message.first == "setProxyMode") return setProxyMode(message);
  if (message.first == "maxCpuThreads") return setMaxCpuThreads(message);
  if (message.first == "setThreadingModel") return setThreadingModelByName(message);
  // Undefined names get the parameters' unknown-message result.
  return params->processMessage(message, id);
}

// The built-in messages take a value of one type; another type is reported
// as the parameters report it, never thrown.
Node::MessageResult Node::setProxyMode(const NodeMessage& message) {
  // The pointer form of any_cast gives null for another type instead of throwing, and the match is
  // exact: a pair of bool and float is refused.
  const auto* mode = boost::any_cast<std::pair<bool, double>>(&message.second);
  if (!mode) return NodeParameters::invalidValue(message, id, "expected a pair of bool and double");
  MessageResult result;
  // A NaN factor compares unequal, so it always counts as a change.
  if (mode->first != proxyEnabled || !(mode->second == proxyFactor)) {
    proxyEnabled = mode->first;
    proxyFactor = mode->second;
    result.changed = true;
  }
  return result;
}

Node::MessageResult Node::setMaxCpuThreads(const NodeMessage& message) {
  const int* count = boost::any_cast<int>(&message.second);
  if (!count) return NodeParameters::invalidValue(message, id, "expected int");
  MessageResult result;
  // The range is not checked here; a negative count is stored and refused by the processor at the
  // next step.
  if (*count != threads) {
    threads = *count;
    threadsChanged = true;
    result.changed = true;
  }
  return result;
}

Node::MessageResult Node::setThreadingModelByName(const NodeMessage& message) {
  const auto* text = boost::any_cast<std::string>(&message.second);
  if (!text) return NodeParameters::invalidValue(message, id, "expected std::string");
  // Unknown names end up as the thread pool too, since model starts there. The number goes to the
  // processor unchanged, where 1 runs the parts one after another and 2 gives each its own thread.
  const std::string name = *text == "default" ? std::string("thread-pool") : *text;
  int model = ThreadPoolModel;
  if (name == "native")
    model = NativeModel;
  else if (name == "OpenMP")
    model = OpenMpModel;
  MessageResult result;
  if (model != threadingModel) {
    threadingModel = model;
    modelChanged = true;
    result.changed = true;
  }
  return result;
}

}  // namespace sefra
