/*
 * Checks how values travel through typed node ports: an out port takes a value by set, a connected
 * in port reads it by get, and the node supplies the out port under its name. One helper runs the
 * same set, read and release sequence over a range of value types. Later tests cover ownership:
 * images and large vectors share their storage with copies, while a message stays readable after
 * its source is gone. A read that cannot be served, from an unconnected port or one of another
 * class, has to throw with a message naming the in port.
 */
#include <gtest/gtest.h>

#include <Imath/half.h>

#include <string>
#include <utility>
#include <vector>

#include "TestNode.h"
#include "gpunodes/LargeVector.h"
#include "gpunodes/NodePortInValue.h"
#include "gpunodes/NodePortOutValue.h"
#include "gpunodes/VariantValueTableData.h"
#include "support/ThrownMessage.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using half = Imath::half;
using sefra::LargeVector;
using sefra::NodeMessage;
using sefra::NodePortInValue;
using sefra::NodePortOutValue;
using sefra::VariantValueTableData;
using TestSupport::thrownMessage;

namespace {

template <class T>
Tobel::img<T> portImage(int colors, int height, int width) {
  Kova::Memory::StandardMemAllocator allocator;
  return Tobel::img<T>(colors, height, width, Tobel::Alignment(), allocator);
}

// Sets the value into an out port, reads it through a connected in port,
// releases it and reports the flag; the port stays not stale.
template <class T>
bool setReadAndRelease(const T& value, const std::function<void(T&)>& checkRead, const std::function<void(T&)>& checkReleased) {
  TestNode node;
  NodePortOutValue<T> out(&node, "out");
  NodePortInValue<T> in(&node, "in");
  // get() reads the port that the node holds under the connected name, not simply the pointer
  // given to connect, as GetChecksTheClassOfThePortFound shows. The node must therefore hold out
  // before the first read.
  node.hold(&out);
  in.connect(&out);
  EXPECT_TRUE(out.isStale());
  out.set(value);
  EXPECT_FALSE(out.isStale());
  checkRead(in.get());
  // Releasing must not make the port stale again, so the second get() sees exactly what the
  // release left behind. The flag is kept until the end because both reads have to run first.
  const bool flag = out.releaseData();
  EXPECT_FALSE(out.isStale());
  checkReleased(in.get());
  return flag;
}

}  // namespace

TEST(ValuePort, DataTypesOfTheInstances) {
  TestNode node;
  EXPECT_EQ(NodePortOutValue<bool>(&node, "o").dataType().name(), "boolean");
  EXPECT_EQ(NodePortOutValue<double>(&node, "o").dataType().name(), "double");
  EXPECT_EQ((NodePortOutValue<std::vector<double>>(&node, "o").dataType().name()), "vector of doubles");
  // The extra parentheses keep the comma inside pair<double, double> from splitting the macro's
  // arguments.
  EXPECT_EQ((NodePortOutValue<std::vector<std::pair<double, double>>>(&node, "o").dataType().name()),
            "vector of pair of doubles");
  EXPECT_EQ(NodePortOutValue<VariantValueTableData>(&node, "o").dataType().name(), "data table");
  EXPECT_EQ(NodePortOutValue<LargeVector<unsigned char>>(&node, "o").dataType().name(), "large vector of U8");
  EXPECT_EQ(NodePortOutValue<LargeVector<unsigned short>>(&node, "o").dataType().name(), "large vector of U16");
  EXPECT_EQ(NodePortOutValue<Tobel::img<float>>(&node, "o").dataType().name(),
            "Single precision floating point image");
  EXPECT_EQ(NodePortInValue<Tobel::img<half>>(&node, "i").dataType().name(), "Half precision floating point image");
  EXPECT_EQ(NodePortInValue<NodeMessage>(&node, "i").dataType().name(), "named any");

  NodePortInValue<Tobel::img<half>> halves(&node, "in");
  NodePortOutValue<Tobel::img<float>> floats(&node, "floats");
  NodePortOutValue<Tobel::img<half>> matching(&node, "halves");
  // The element type is compared when connecting, before any value is set. The refusal does no
  // lasting harm: the same in port accepts the half image port right after.
  EXPECT_EQ(thrownMessage([&] { halves.connect(&floats); }),
            "Half precision floating point image input port cannot be connected with Single precision floating point "
            "image output port");
  halves.connect(&matching);
  EXPECT_EQ(halves.connectedPort(), &matching);
}

// Per instance: what a reader sees, what releasing leaves and the flag it gives.
TEST(ValuePort, SetReadAndRelease) {
  EXPECT_FALSE(setReadAndRelease<bool>(
      true, [](bool& v) { EXPECT_TRUE(v); }, [](bool& v) { EXPECT_TRUE(v); }));
  EXPECT_FALSE(setReadAndRelease<double>(
      2.5, [](double& v) { EXPECT_EQ(v, 2.5); }, [](double& v) { EXPECT_EQ(v, 2.5); }));
  EXPECT_TRUE(setReadAndRelease<std::vector<double>>(
      {1.0, 2.0}, [](std::vector<double>& v) { EXPECT_EQ(v.size(), 2u); },
      [](std::vector<double>& v) { EXPECT_TRUE(v.empty()); }));
  EXPECT_TRUE((setReadAndRelease<std::vector<std::pair<double, double>>>(
      {{1.0, 2.0}}, [](auto& v) { EXPECT_EQ(v.front().second, 2.0); }, [](auto& v) { EXPECT_TRUE(v.empty()); })));
  VariantValueTableData table;
  table.setSize(2, 2, false);
  // The error is set so that the release can be seen to reset it along with the rows.
  table.error.set("late");
  // A false flag does not mean that the value was kept. The bool, the double and the message
  // survive their release, but the table and the large vector also give false and are empty
  // afterwards; the plain vectors and the image give true.
  EXPECT_FALSE(setReadAndRelease<VariantValueTableData>(
      table,
      [](VariantValueTableData& v) {
        EXPECT_EQ(v.getRowCount(), 2);
        EXPECT_TRUE(v.error.isError);
      },
      [](VariantValueTableData& v) {
        EXPECT_EQ(v.getRowCount(), 0);
        EXPECT_FALSE(v.error.isError);
      }));
  const unsigned char bytes[] = {1, 2, 3};
  EXPECT_FALSE(setReadAndRelease<LargeVector<unsigned char>>(
      LargeVector<unsigned char>(bytes, 3), [](LargeVector<unsigned char>& v) { EXPECT_EQ(*v.at(2), 3); },
      [](LargeVector<unsigned char>& v) { EXPECT_EQ(v.size(), 0u); }));
  // The sizes 3, 4 and 5 differ, so a mixed-up order of colors, height and width would show in
  // dc().
  EXPECT_TRUE(setReadAndRelease<Tobel::img<half>>(
      portImage<half>(3, 4, 5), [](Tobel::img<half>& v) { EXPECT_EQ(v.dc(), 3); },
      [](Tobel::img<half>& v) { EXPECT_EQ(v.dc(), 0); }));
  EXPECT_FALSE(setReadAndRelease<NodeMessage>(
      NodeMessage("gain", boost::any(1.5)), [](NodeMessage& v) { EXPECT_EQ(boost::any_cast<double>(v.second), 1.5); },
      [](NodeMessage& v) { EXPECT_EQ(v.first, "gain"); }));
}

TEST(ValuePort, StartValuesAndUnconnectedReads) {
  TestNode node;
  EXPECT_FALSE(NodePortOutValue<bool>(&node, "flag").value());
  EXPECT_EQ(NodePortOutValue<double>(&node, "gain").value(), 0.0);
  NodePortInValue<double> in(&node, "in");
  // The name in the message is the port's own, here "in", since there is no out port to name.
  EXPECT_EQ(thrownMessage([&] { in.get(); }), "Node port in is not connected");
}

// The image port views the producer's planes: a later change of the source
// shows through the port.
TEST(ValuePort, ImagePortsSharePlanes) {
  TestNode node;
  NodePortOutValue<Tobel::img<float>> out(&node, "out");
  Tobel::img<float> source = portImage<float>(3, 2, 4);
  // Plane 1, row 1, column 2 lies inside the 3 x 2 x 4 image; the row is its last one.
  source[1].line(1)[2] = 0.25f;
  out.set(source);
  ASSERT_EQ(out.value().dc(), 3);
  // The write comes after set(), so 0.75 can only show through the port if the planes are shared;
  // a port with its own pixels would still give 0.25.
  source[1].line(1)[2] = 0.75f;
  EXPECT_EQ(out.value()[1].line(1)[2], 0.75f);

  const NodePortOutValue<Tobel::img<float>> copy(out);
  // Compares addresses, not pixel values: copying the port must not copy the planes either.
  EXPECT_EQ(copy.value()[1].line(1) + 2, source[1].line(1) + 2);
}

TEST(ValuePort, LargeVectorCopiesShareTheBuffer) {
  TestNode node;
  NodePortOutValue<LargeVector<unsigned short>> out(&node, "out");
  // The temporary is gone at the end of this statement and original below is only a reference, so
  // the expected count of 2 is made up of the port and its copy.
  out.set(LargeVector<unsigned short>(16));
  const NodePortOutValue<LargeVector<unsigned short>> copy(out);
  const LargeVector<unsigned short>& original = out.value();
  EXPECT_EQ(copy.value().data(), original.data());
  EXPECT_EQ(original.useCount(), 2);
}

TEST(ValuePort, MessagePortKeepsItsOwnValue) {
  TestNode node;
  NodePortOutValue<NodeMessage> out(&node, "out");
  {
    // The block ends the message's life before the reads, so a port that merely pointed at its
    // source would fail here.
    const NodeMessage message("lut", boost::any(std::string("look.cube")));
    out.set(message);
  }
  EXPECT_EQ(out.value().first, "lut");
  EXPECT_EQ(boost::any_cast<std::string>(out.value().second), "look.cube");
}

// A node holding a port of another class under the connected name is
// refused instead of being read as the wrong type.
TEST(ValuePort, GetChecksTheClassOfThePortFound) {
  TestNode node;
  NodePortOutValue<double> connected(&node, "out");
  NodePortOutValue<std::vector<double>> other(&node, "out");
  NodePortInValue<double> in(&node, "in");
  in.connect(&connected);
  // Both out ports are called "out". Connecting checked only the double port, and now the node
  // holds the vector port under that name, so the mismatch can be noticed no earlier than in
  // get().
  node.hold(&other);
  EXPECT_EQ(thrownMessage([&] { in.get(); }),
            "Node port in is connected to out port 'ElementID(Graph:Node:out)' of another class");
  // A refused read must not leave the port reporting itself as unread.
  EXPECT_FALSE(in.isUnread());
}
