/*
 * Covers the hub that passes a node's messages to subscribers, and the channel that collects
 * messages for one node and publishes them together when it closes. publish() first offers the
 * messages of kind 1 to the handler and then calls the connected callback once per interested
 * subscriber. If the node has no subscription, it does neither. The recorder acts as handler and
 * callback target at once and logs both into one list, which makes their order visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ElementIdHashedString.h"
#include "base/ErrorValue.h"
#include "gpunodes/NodeComChannel.h"
#include "gpunodes/NodeComHandler.h"
#include "gpunodes/NodeComHub.h"

using sefra::NodeComChannel;
using sefra::NodeComHub;
using sefra::NodeComMessage;
using sefra::NodeMessage;

namespace {

const ElementIdHashedString kNode("Graph", "Grade");

// One callback call, reduced to the subscriber and the message names in the order received. Values
// are not kept, so comparisons ignore them.
struct Delivery {
  int subscriber;
  std::vector<std::string> names;
  bool operator==(const Delivery& o) const { return subscriber == o.subscriber && names == o.names; }
};

// Answers every handler-kind message with the error its value names, if any,
// and records the order of handler calls and deliveries.
struct Recorder : sefra::NodeComHandler {
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<Delivery> deliveries;

  ErrorValue handleMessage(const ElementIdHashedString&, NodeMessage message) override {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back("handler " + message.first);
    // The pointer form of any_cast yields null instead of throwing when the value is not a string,
    // so a message with no value, or with another type, counts as success.
    const auto* error = boost::any_cast<std::string>(&message.second);
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    return error ? ErrorValue("%s", error->c_str()) : ErrorValue();
  }

  void attach(NodeComHub& hub) {
    // The callback keeps a pointer to this recorder, so the recorder must outlive the publishing.
    // The tests ensure that by declaring it before the hub.
    hub.connect([this](const ElementIdHashedString&, int id, std::vector<NodeMessage> messages) {
      std::lock_guard<std::mutex> lock(mutex);
      Delivery d{id, {}};
      for (const auto& m : messages) d.names.push_back(m.first);
      events.push_back("delivered " + std::to_string(id));
      deliveries.push_back(d);
    });
  }
};

// The default kind 0 goes to subscribers without passing the handler; tests give 1 to involve it.
NodeComMessage msg(const std::string& name, int kind = 0, boost::any value = boost::any()) {
  return NodeComMessage{{name, std::move(value)}, kind};
}

}  // namespace

TEST(NodeComHub, DeliversOneBatchPerSubscriberAfterTheHandler) {
  Recorder rec;
  NodeComHub hub(&rec);
  rec.attach(hub);
  // A braced list is evaluated from left to right, so the array holds the ids 0, 1 and 2 in that
  // order.
  const int ids[] = {hub.addSubscriber(), hub.addSubscriber(), hub.addSubscriber()};
  // Subscriptions are made for ids 2, 1 and 0, yet deliveries come as 0, 1, 2: the id decides the
  // order, not the time of subscribing.
  ASSERT_FALSE(hub.subscribe(ids[2], kNode, "a").isError);
  ASSERT_FALSE(hub.subscribeAll(ids[1], kNode).isError);
  ASSERT_FALSE(hub.subscribe(ids[0], kNode, "b").isError);
  // A repeated subscription is not merged with the first, so subscriber 0 finds "b" twice in its
  // batch.
  ASSERT_FALSE(hub.subscribe(ids[0], kNode, "b").isError);

  const ErrorValue result = hub.publish(kNode, {msg("a"), msg("b", 1), msg("c")});
  EXPECT_FALSE(result.isError);
  // Only "b" has kind 1, so there is one handler call, and it comes before the first delivery.
  const std::vector<std::string> events = {"handler b", "delivered 0", "delivered 1", "delivered 2"};
  EXPECT_EQ(rec.events, events);
  const std::vector<Delivery> expected = {{0, {"b", "b"}}, {1, {"a", "b", "c"}}, {2, {"a"}}};
  EXPECT_EQ(rec.deliveries, expected);
}

TEST(NodeComHub, PublishResults) {
  struct Case {
    const char* what;
    bool subscribed;
    std::vector<NodeComMessage> messages;
    std::string error;
    size_t handlerCalls;
  };
  const Case cases[] = {
      {"nobody subscribed: no handler call", false, {msg("a", 1, std::string("bad"))}, "", 0},
      {"the last handler result wins", true, {msg("a", 1, std::string("bad")), msg("b", 1)}, "", 2},
      {"an error last is returned", true, {msg("a", 1), msg("b", 1, std::string("bad"))}, "bad", 2},
      {"other kinds skip the handler", true, {msg("a", 2, std::string("bad"))}, "", 0},
  };
  for (const Case& c : cases) {
    Recorder rec;
    NodeComHub hub(&rec);
    const int id = hub.addSubscriber();
    if (c.subscribed) {
      // This name matches none of the messages. A subscription of any name on the node is enough
      // for the handler to be asked.
      ASSERT_FALSE(hub.subscribe(id, kNode, "unrelated").isError);
    }
    const ErrorValue result = hub.publish(kNode, c.messages);
    EXPECT_EQ(result.isError != 0, !c.error.empty()) << c.what;
    EXPECT_EQ(result.message, c.error) << c.what;
    // No callback is attached in this test, so the events are handler calls alone.
    EXPECT_EQ(rec.events.size(), c.handlerCalls) << c.what;
  }
}

TEST(NodeComHub, SubscriberIdsAndUnsubscribing) {
  Recorder rec;
  NodeComHub hub(&rec);
  rec.attach(hub);
  EXPECT_EQ(hub.addSubscriber(), 0);
  EXPECT_EQ(hub.addSubscriber(), 1);
  EXPECT_FALSE(hub.removeSubscriber(0).isError);
  EXPECT_EQ(hub.addSubscriber(), 2) << "a removed id is never handed out again";
  // An id that was never given out and one that was removed get the same error.
  EXPECT_EQ(hub.removeSubscriber(7).message, "Invalid subscriber ID 7");
  EXPECT_EQ(hub.removeSubscriber(0).message, "Invalid subscriber ID 0");
  EXPECT_EQ(hub.subscribe(0, kNode, "a").message, "Invalid subscriber ID 0");

  ASSERT_FALSE(hub.subscribe(1, kNode, "a").isError);
  ASSERT_FALSE(hub.subscribeAll(1, kNode).isError);
  ASSERT_FALSE(hub.subscribe(2, kNode, "a").isError);
  // Dropping a subscription that does not exist is no error, whether the name or the whole node is
  // unknown.
  EXPECT_FALSE(hub.unsubscribe(1, kNode, "never").isError);
  EXPECT_FALSE(hub.unsubscribe(1, ElementIdHashedString("Other", "Node"), "a").isError);
  // Removes the subscription to everything but leaves the one to "a". With "b" added next,
  // subscriber 1 receives "a" and "b" but not "c".
  EXPECT_FALSE(hub.unsubscribeAll(1, kNode).isError);
  EXPECT_FALSE(hub.subscribe(1, kNode, "b").isError) << "unsubscribing keeps the subscriber registered";
  EXPECT_FALSE(hub.publish(kNode, {msg("a"), msg("b"), msg("c")}).isError);
  const std::vector<Delivery> expected = {{1, {"a", "b"}}, {2, {"a"}}};
  EXPECT_EQ(rec.deliveries, expected);

  rec.deliveries.clear();
  EXPECT_FALSE(hub.unsubscribe(1, kNode, "a").isError);
  EXPECT_FALSE(hub.unsubscribe(1, kNode, "b").isError);
  EXPECT_FALSE(hub.unsubscribe(2, kNode, "a").isError);
  EXPECT_FALSE(hub.publish(kNode, {msg("a"), msg("b")}).isError);
  EXPECT_TRUE(rec.deliveries.empty()) << "the node's last subscription is gone";
}

TEST(NodeComChannel, OpenPostClose) {
  Recorder rec;
  NodeComHub hub(&rec);
  rec.attach(hub);
  ASSERT_FALSE(hub.subscribeAll(hub.addSubscriber(), kNode).isError);
  NodeComChannel channel(&hub);
  // Posting needs an open channel, while closing one that was never opened succeeds and does
  // nothing.
  EXPECT_EQ(channel.post({"early", boost::any()}, 0).message, "Channel is not open");
  EXPECT_FALSE(channel.close().isError);
  EXPECT_TRUE(rec.deliveries.empty()) << "a message posted while closed is not kept";

  ASSERT_FALSE(channel.open(kNode).isError);
  const ElementIdHashedString other("Graph", "Other");
  // A channel belongs to one node at a time. The refused call changes nothing, so the posts below
  // still go out for the first owner.
  EXPECT_EQ(channel.open(other).message, "Channel is still opened by node '" + kNode.toString() + "'");
  EXPECT_EQ(channel.owner().toString(), kNode.toString());
  // Posts are only collected. Both messages reach the subscriber in a single batch when the
  // channel closes.
  EXPECT_FALSE(channel.post({"x", boost::any(1)}, 0).isError);
  EXPECT_FALSE(channel.post({"y", boost::any(2)}, 0).isError);
  EXPECT_FALSE(channel.close().isError);
  EXPECT_FALSE(channel.isOpen());
  const std::vector<Delivery> expected = {{0, {"x", "y"}}};
  EXPECT_EQ(rec.deliveries, expected);
  EXPECT_FALSE(channel.close().isError);
  EXPECT_EQ(rec.deliveries.size(), 1u) << "closing again publishes nothing";

  NodeComChannel orphan(nullptr);
  // A missing hub is noticed before the channel's state, so post() reports it here rather than
  // saying that the channel is not open.
  for (const ErrorValue& e : {orphan.open(kNode), orphan.post({"x", boost::any()}, 0), orphan.close()})
    EXPECT_EQ(e.message, "internal error: no message hub");
}

TEST(NodeComChannel, ThrowingCallbackLeavesTheChannelOpen) {
  // A hub works without a handler; the messages here have kind 0 and would not go to one anyway.
  NodeComHub hub(nullptr);
  hub.connect([](const ElementIdHashedString&, int, std::vector<NodeMessage>) { throw std::runtime_error("boom"); });
  ASSERT_FALSE(hub.subscribeAll(hub.addSubscriber(), kNode).isError);
  NodeComChannel channel(&hub);
  ASSERT_FALSE(channel.open(kNode).isError);
  ASSERT_FALSE(channel.post({"x", boost::any()}, 0).isError);
  // The callback's exception travels through publish() and close() to the caller, before the
  // channel is marked as closed.
  EXPECT_THROW(channel.close(), std::runtime_error);
  EXPECT_TRUE(channel.isOpen());
  // This call could hang if the interrupted publish() had kept the hub locked. The id is 1 because
  // the subscriber above took 0.
  EXPECT_EQ(hub.addSubscriber(), 1) << "the lock was released";
}

TEST(NodeComHub, EightThreadsSubscribeAndPublish) {
  NodeComHub hub(nullptr);
  // The callback runs on the publishing threads, so the count is atomic rather than relying on the
  // hub to make the calls one at a time.
  std::atomic<int> received{0};
  hub.connect([&](const ElementIdHashedString&, int, std::vector<NodeMessage> m) {
    received += static_cast<int>(m.size());
  });
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::vector<std::thread> threads;
  std::vector<int> ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it while threads start. The
    // id list has its full size beforehand and each thread writes just its own element, so it
    // needs no lock.
    threads.emplace_back([&, t] {
      const ElementIdHashedString node("Thread", std::to_string(t));
      ids[t] = hub.addSubscriber();
      EXPECT_FALSE(hub.subscribe(ids[t], node, "m").isError);
      // Nobody subscribes to "n", so each publish delivers one message, which makes 8 times 200,
      // or 1600, in total.
      for (int r = 0; r < kRounds; ++r) EXPECT_FALSE(hub.publish(node, {msg("m"), msg("n")}).isError);
      EXPECT_FALSE(hub.unsubscribe(ids[t], node, "m").isError);
      EXPECT_FALSE(hub.removeSubscriber(ids[t]).isError);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(received.load(), kThreads * kRounds);
  // std::unique finds only equal neighbours, so the ids are sorted first.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every thread got its own id";
}
