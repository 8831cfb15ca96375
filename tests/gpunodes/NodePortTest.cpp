/*
 * Checks how in ports and out ports find, refuse and leave each other. Each link has two ends,
 * connectedPort() on the in port and connectedInPorts() on the out port, and the tests compare
 * both after connecting, reconnecting, refusing, disconnecting and destroying. Metadata takes
 * another path: the in port asks the node that feeds it for a port by name, so that test also has
 * to register its ports with hold().
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestNode.h"
#include "gpunodes/NodePortInValue.h"
#include "gpunodes/NodePortOutValue.h"
#include "metadata/MetaDatum.h"
#include "metadata/MetaDatumMap.h"
#include "support/ThrownMessage.h"

using sefra::DataType;
using sefra::NodePortIn;
using sefra::NodePortInValue;
using sefra::NodePortOut;
using sefra::NodePortOutValue;
using TestSupport::thrownMessage;

namespace {

// A bare out port of any data type.
class PlainOut : public NodePortOut {
 public:
  PlainOut(sefra::Node* owner, const std::string& name, const DataType& type) : NodePortOut(owner, name, type) {}
  bool releaseData() override { return false; }
};

}  // namespace

TEST(NodePort, IdJoinsTheOwnersIdAndThePortName) {
  TestNode node("Grade");
  const NodePortIn in(&node, "source", DataType(DataType::Texture));
  EXPECT_EQ(in.id().toString(), "ElementID(Graph:Grade:source)");
  EXPECT_EQ(in.name(), "source");
  EXPECT_EQ(in.owner(), &node);
  // A port starts stale because nothing has been read through it yet; -1 is the tag it has when
  // the constructor is given none.
  EXPECT_TRUE(in.isStale());
  EXPECT_FALSE(in.isUnread());
  EXPECT_EQ(in.tag(), -1);
}

// Ports connect only by equal kind and value kind; a refused connection
// changes nothing on either side.
TEST(NodePort, ConnectionsByDataType) {
  struct Case {
    DataType in, out;
    const char* error;
  };
  // Both kinds must match: the half image pair differs only in its value kind, 0 against 7, and is
  // refused although the message names the same type twice. Type names are case-sensitive, so
  // "image" gives an invalid type while "Image" is a known one.
  const Case cases[] = {
      {DataType(DataType::Value, DataType::Double), DataType(DataType::Value, DataType::Double), nullptr},
      {DataType(DataType::Value, DataType::Double), DataType(DataType::Value, DataType::Boolean),
       "double input port cannot be connected with boolean output port"},
      {DataType(DataType::HalfImage, 0), DataType(DataType::HalfImage, 7),
       "Half precision floating point image input port cannot be connected with Half precision floating point "
       "image output port"},
      {DataType(DataType::OpenClImage), DataType(DataType::HalfOpenClImage),
       "unknown type input port cannot be connected with unknown type output port"},
      {DataType("image"), DataType("Image"), "invalid type input port cannot be connected with Image output port"},
  };
  for (const Case& c : cases) {
    TestNode node;
    // This port has the in port's own type, so the first connect succeeds in each case and a
    // refused second one has a link it must leave in place.
    PlainOut earlier(&node, "earlier", c.in);
    PlainOut out(&node, "out", c.out);
    NodePortIn in(&node, "in", c.in);
    in.connect(&earlier);
    EXPECT_EQ(thrownMessage([&] { in.connect(&out); }), c.error ? c.error : "no error");
    EXPECT_EQ(in.connectedPort(), c.error ? &earlier : &out);
    EXPECT_EQ(out.connectedInPorts().size(), c.error ? 0u : 1u);
    // A reconnection leaves the earlier out port.
    EXPECT_EQ(earlier.connectedInPorts().size(), c.error ? 1u : 0u);
  }
}

TEST(NodePort, ConnectingAndDisconnecting) {
  TestNode node;
  const DataType type(DataType::Value, DataType::Double);
  PlainOut out(&node, "out", type);
  NodePortIn first(&node, "a", type);
  NodePortIn second(&node, "b", type);

  EXPECT_EQ(thrownMessage([&] { first.connect(nullptr); }), "no error");
  EXPECT_EQ(first.connectedPort(), nullptr);

  first.connect(&out);
  // Connecting to the same port again must not list the reader twice; the list below holds one
  // entry per reader, in the order they connected.
  first.connect(&out);
  second.connect(&out);
  EXPECT_EQ(out.connectedInPorts(), (std::vector<NodePortIn*>{&first, &second}));

  // A copy reads from the same port without being listed there.
  const NodePortIn copy(first);
  EXPECT_EQ(copy.connectedPort(), &out);
  EXPECT_EQ(out.connectedInPorts(), (std::vector<NodePortIn*>{&first, &second}));

  // A null argument disconnects: the port takes itself off the list and leaves the other reader
  // where it was.
  first.connect(nullptr);
  EXPECT_EQ(first.connectedPort(), nullptr);
  EXPECT_EQ(out.connectedInPorts(), std::vector<NodePortIn*>{&second});

  // A copied out port starts without readers.
  const PlainOut outCopy(out);
  EXPECT_TRUE(outCopy.connectedInPorts().empty());
  EXPECT_EQ(outCopy.dataType(), type);
}

// Neither side keeps a pointer to a port that is gone.
TEST(NodePort, DestroyedPortsLeaveTheirPeers) {
  TestNode node;
  const DataType type(DataType::Texture);
  // Owning pointers let the test end each port's life at a chosen moment, the in port first and
  // the out port while a reader is still connected.
  auto out = std::make_unique<PlainOut>(&node, "out", type);
  NodePortIn staying(&node, "staying", type);
  auto leaving = std::make_unique<NodePortIn>(&node, "leaving", type);
  staying.connect(out.get());
  leaving->connect(out.get());

  leaving.reset();
  EXPECT_EQ(out->connectedInPorts(), std::vector<NodePortIn*>{&staying});
  out.reset();
  EXPECT_EQ(staying.connectedPort(), nullptr);
}

// Metadata is read from the port the feeding node holds under the connected
// port's name at the time of the call.
TEST(NodePort, MetadataOfTheCurrentOutPort) {
  TestNode node;
  const DataType type(DataType::Image);
  NodePortIn in(&node, "in", type);
  EXPECT_EQ(thrownMessage([&] { in.metaData(); }), "Port 'ElementID(Graph:Node:in)' is not connected to an out port.");

  // Both ports are called "out", so only the latest hold() decides which one a lookup by name
  // finds.
  PlainOut first(&node, "out", type);
  PlainOut second(&node, "out", type);
  first.metaData().set("ExposureIndex", boost::any(800));
  second.metaData().set("ExposureIndex", boost::any(1600));
  in.connect(&first);
  node.hold(&first);
  EXPECT_EQ(in.metaData().find("ExposureIndex").valueAs<int>(), 800);
  // The in port stays connected to first, yet reads 1600 now: the connection supplies only the
  // owner and the name to look up.
  node.hold(&second);
  EXPECT_EQ(in.metaData().find("ExposureIndex").valueAs<int>(), 1600);
  MetaDatumMap replaced;
  replaced.set("Clip", boost::any(std::string("A001")));
  // The new map goes to first while the node holds second, so "Clip" must not be seen through the
  // in port.
  first.setMetaData(replaced);
  EXPECT_EQ(in.metaData().count("Clip"), 0);
}
