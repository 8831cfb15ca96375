/*
 * Checks what a node does between its messages and its processing steps. processMessage() only
 * records a setting and reports a code and a changed flag; the next prepare() or process()
 * initialises the node if needed and hands pending settings to the parallel processor. The tests
 * therefore look at the processor both before and after a step. Order matters throughout: a
 * setting waits for a step, and a thread pool reaches only a processor that is already set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "TestNode.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gpunodes/GenericParallelProcessor.h"
#include "gpunodes/NodeMessageDefinition.h"
#include "gpunodes/NodeParameters.h"
#include "support/LogCapture.h"
#include "support/ThrownMessage.h"

using sefra::Node;
using sefra::NodeMessage;
using TestSupport::thrownMessage;

namespace {

class TrivialProcessor : public sefra::GenericParallelProcessor {
 public:
  // Succeeds for any part, so an error from process() comes from the threading set-up and not from
  // the work.
  ErrorValue processPart(int) override { return ErrorValue(); }
};

}  // namespace

TEST(Node, InitialisesOnceOnTheFirstStep) {
  TestNode node;
  EXPECT_FALSE(node.isInitialized());
  EXPECT_EQ(node.numThreads(), 0);
  // Sameness goes by identity, not by address: a separate temporary with the same default name
  // counts as the same node.
  EXPECT_TRUE(node.isSameNode(TestNode()));
  EXPECT_FALSE(node.isSameNode(TestNode("Other")));
  TestSupport::LogCapture log;
  EXPECT_FALSE(node.prepare().isError);
  EXPECT_TRUE(node.isInitialized());
  ASSERT_EQ(log.count("Initializing"), 1);
  EXPECT_NE(log.text().find("ElementID(Graph:Node)::Initializing"), std::string::npos) << log.text();
  // The log is emptied so that a second initialisation during process() would show up as text.
  log.clear();
  node.process();
  EXPECT_EQ(log.text(), "");
}

// Settings change on messages and reach the processor at the next step, at
// most once per change; a processor set later still gets a pending change.
TEST(Node, ThreadingSettingsReachTheProcessorLazily) {
  TestNode node;
  TrivialProcessor processor;
  node.prepare();
  node.setParallelProcessor(&processor);
  // The 9 is set behind the node's back to show whether a step writes to the processor. It is
  // overwritten with the node's 0, because the earlier prepare() had no processor to give that
  // value to.
  ASSERT_FALSE(processor.setNumThreads(9).isError);
  node.prepare();
  EXPECT_EQ(processor.getNumThreads(), 0);

  Node::MessageResult result = node.processMessage({"maxCpuThreads", boost::any(4)});
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(processor.getNumThreads(), 0);
  node.prepare();
  EXPECT_EQ(processor.getNumThreads(), 4);
  EXPECT_EQ(node.numThreads(), 4);

  // Repeating the value 4 is no change, so nothing is pending and the 9 set directly survives the
  // next step.
  result = node.processMessage({"maxCpuThreads", boost::any(4)});
  EXPECT_FALSE(result.changed);
  ASSERT_FALSE(processor.setNumThreads(9).isError);
  node.prepare();
  EXPECT_EQ(processor.getNumThreads(), 9);

  // A refused setting is thrown and retried at the next step.
  node.processMessage({"maxCpuThreads", boost::any(-2)});
  // The message accepts -2 and the processor refuses it only at the step. Both calls throw the
  // same text, which shows that the value stays pending until a valid one replaces it.
  EXPECT_EQ(thrownMessage([&] { node.process(); }), "setNumThreads failed\n  - Invalid number of parts -2");
  EXPECT_EQ(thrownMessage([&] { node.prepare(); }), "setNumThreads failed\n  - Invalid number of parts -2");
  node.processMessage({"maxCpuThreads", boost::any(2)});
  node.prepare();
  EXPECT_EQ(processor.getNumThreads(), 2);
}

// Built-in messages and parameters in order on one node: code, changed flag
// and the state they leave.
TEST(Node, Messages) {
  TestNode node;
  node.parameters()->addDefinition(sefra::NodeMessageDefinition("gain", sefra::NodeMessageDefinition::Double, "1"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    NodeMessage message;
    Node::MsgReturnType code;
    bool changed;
    int model;
    const char* text;
  };
  // The rows run in order on one node, so each changed flag depends on the rows before it. Model
  // names are case-sensitive: "OpenMP" gives 1, while "openmp" falls back to 0 and counts as a
  // change from 1. A NaN proxy factor differs even from itself, so sending it twice reports a
  // change twice. A null text marks rows whose message is compared only in parts.
  const Case cases[] = {
      {{"setThreadingModel", boost::any(std::string("default"))}, Node::MsgHandled, false, 0, ""},
      {{"setThreadingModel", boost::any(std::string("OpenMP"))}, Node::MsgHandled, true, 1, ""},
      {{"setThreadingModel", boost::any(std::string("openmp"))}, Node::MsgHandled, true, 0, ""},
      {{"setThreadingModel", boost::any(std::string("native"))}, Node::MsgHandled, true, 2, ""},
      {{"setThreadingModel", boost::any(std::string("thread-pool"))}, Node::MsgHandled, true, 0, ""},
      {{"setProxyMode", boost::any(std::make_pair(true, 1.0))}, Node::MsgHandled, true, 0, ""},
      {{"setProxyMode", boost::any(std::make_pair(true, 1.0))}, Node::MsgHandled, false, 0, ""},
      {{"setProxyMode", boost::any(std::make_pair(true, 0.5))}, Node::MsgHandled, true, 0, ""},
      {{"setProxyMode", boost::any(std::make_pair(true, nan))}, Node::MsgHandled, true, 0, ""},
      {{"setProxyMode", boost::any(std::make_pair(true, nan))}, Node::MsgHandled, true, 0, ""},
      {{"gain", boost::any(2.0)}, Node::MsgHandled, true, 0, ""},
      {{"gain", boost::any(2.0)}, Node::MsgHandled, false, 0, ""},
      {{"Gain", boost::any(2.0)}, Node::MsgUnknownType, false, 0, "ElementID(Graph:Node): unknown message type 'Gain'"},
      {{"maxCpuThreads", boost::any(2.5)}, Node::MsgInvalidValue, false, 0, nullptr},
      {{"setProxyMode", boost::any(true)}, Node::MsgInvalidValue, false, 0, nullptr},
      {{"setThreadingModel", boost::any(2)}, Node::MsgInvalidValue, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    Node::MessageResult result;
    ASSERT_NO_THROW(result = node.processMessage(c.message)) << c.message.first;
    EXPECT_EQ(result.code, c.code) << c.message.first;
    EXPECT_EQ(result.changed, c.changed) << c.message.first;
    EXPECT_EQ(node.getThreadingModel(), c.model) << c.message.first;
    if (c.text) {
      EXPECT_EQ(result.message, c.text);
    } else {
      EXPECT_NE(result.message.find("ElementID(Graph:Node): invalid data type"), std::string::npos) << result.message;
      EXPECT_NE(result.message.find("in message '" + c.message.first + "'"), std::string::npos) << result.message;
    }
  }
  // Refused messages leave the state alone: the proxy values are those of the last accepted row,
  // and the thread count is still 0 after 2.5 was rejected.
  EXPECT_TRUE(node.isProxyEnabled());
  EXPECT_TRUE(std::isnan(node.getProxyFactor()));
  EXPECT_EQ(node.numThreads(), 0);
}

// The pool reaches a processor only when it is set before the pool.
TEST(Node, ActivePoolGoesOnlyToAProcessorAlreadySet) {
  ThreadPool pool("NodeTest", 2);
  TrivialProcessor late;
  TestNode node;
  // The pool is given while the node has no processor, and setting one afterwards does not pass it
  // on, so late has no pool when it runs.
  node.setActive(&pool);
  node.setParallelProcessor(&late);
  node.processMessage({"maxCpuThreads", boost::any(2)});
  node.prepare();
  EXPECT_EQ(late.process().message, "processActiveThreadPool internal error: Active has not been set");

  TrivialProcessor early;
  node.setParallelProcessor(&early);
  node.setActive(&pool);
  // The count must differ from the 2 sent above, since a repeated value is no change and would not
  // be passed on to early.
  node.processMessage({"maxCpuThreads", boost::any(3)});
  node.prepare();
  EXPECT_FALSE(early.process().isError);
}

// With no channel attached there is nothing to open, post to or close, and each call reports
// success instead of an error.
TEST(Node, HubOperationsWithoutAChannelSucceed) {
  TestNode node;
  EXPECT_FALSE(node.openChannel().isError);
  EXPECT_FALSE(node.postMessage({"done", boost::any(1)}, 0).isError);
  EXPECT_FALSE(node.closeChannel().isError);
}
