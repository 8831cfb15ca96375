#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/ElementIdHashedString.h"
#include "base/ErrorObject.h"
#include "gpunodes/NodeMessage.h"
#include "gpunodes/NodeMessageResult.h"

class ThreadPool;

namespace sefra {

class GenericParallelProcessor;
class NodeComChannel;
class NodeParameters;
class NodePortIn;
class NodePortOut;

// Abstract base of a processing node: an id and a log identity, a one-time
// initialisation run by the first processing step, parameters and built-in
// settings changed by named messages, and threading settings handed lazily
// to the node's parallel processor. Driven by one thread; no lock.
class Node : public ErrorObject {
 public:
  // Results of a message.
  using MsgReturnType = NodeMessageCodes::MsgReturnType;
  using enum NodeMessageCodes::MsgReturnType;
  enum ThreadingModel : int { ThreadPoolModel = 0, OpenMpModel = 1, NativeModel = 2 };
  static constexpr int MetaNodeType = 2;

  using MessageResult = NodeMessageResult;
  // The id of an in port and of the out port it feeds.
  using PortIdPair = std::pair<ElementIdHashedString, ElementIdHashedString>;

  explicit Node(const ElementIdHashedString& id);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node() override;

  virtual bool isSameNode(const Node& other) const;
  virtual int nodeType() const = 0;
  virtual int classTag() const = 0;
  virtual std::vector<PortIdPair> portMapping() const = 0;
  virtual void initialize();
  // Subclasses run this base step first: the one-time initialisation, then
  // any pending threading change (a failure to apply one is thrown).
  virtual void process();
  virtual ElementIdHashedString elementId() const;
  virtual NodePortOut* outPort(const std::string& name) = 0;
  virtual NodePortIn* inPort(const std::string& name) = 0;
  virtual void invalidateOutputs() = 0;
  virtual MessageResult processMessage(const NodeMessage& message);
  // The base processing step alone, whatever a subclass's process does.
  virtual ErrorValue prepare();
  virtual void reparentPorts() = 0;
  virtual bool isInitialized() const;
  virtual int numThreads() const;
  // Hands the threading model and thread count to the processor; without a
  // processor nothing happens and the change stays pending.
  virtual ErrorValue applyThreading();

  NodeParameters* parameters() const { return params.get(); }
  // Neither is owned.
  void setParallelProcessor(GenericParallelProcessor* processor);
  // Handed at once to a processor already set, never to one set later.
  void setActive(ThreadPool* pool);
  void setHubChannel(NodeComChannel* channel) { hubChannel = channel; }

  // Without a hub channel these succeed and do nothing.
  ErrorValue openChannel();
  ErrorValue postMessage(const NodeMessage& message, int kind);
  ErrorValue closeChannel();

  bool isProxyEnabled() const { return proxyEnabled; }
  double getProxyFactor() const { return proxyFactor; }
  int getThreadingModel() const { return threadingModel; }

 private:
  void baseProcess();
  MessageResult setProxyMode(const NodeMessage& message);
  MessageResult setMaxCpuThreads(const NodeMessage& message);
  MessageResult setThreadingModelByName(const NodeMessage& message);

  bool initialized = false;
  ElementIdHashedString id;
  NodeComChannel* hubChannel = nullptr;
  bool proxyEnabled = false;
  double proxyFactor = 1.0;
  int threads = 0;
  bool threadsChanged = true;
  bool modelChanged = true;
  int threadingModel = ThreadPoolModel;
  ThreadPool* active = nullptr;
  GenericParallelProcessor* processor = nullptr;
  std::unique_ptr<NodeParameters> params;
};

}  // namespace sefra
