/*
 * Checks the definitions of node parameters and the store that holds their current values. A
 * definition has a name, a type and a default text; the store starts each value at the converted
 * default and afterwards changes it through processMessage(). That call returns a code, an error
 * text and a mark saying whether a change is to be reported. Separately, the store keeps a changed
 * flag for each parameter, which stays up until the value is read or the flag is reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/ElementIdHashedString.h"
#include "base/ErrorValue.h"
#include "gpunodes/NodeParameters.h"

using sefra::Node;
using sefra::NodeMessage;
using sefra::NodeMessageDefinition;
using sefra::NodeParameters;

namespace {

// Its text form opens the error messages of processMessage().
const ElementIdHashedString kParameterNode("Graph", "Grade");

NodeMessageDefinition def(const std::string& name, int32_t type, const std::string& text) {
  return NodeMessageDefinition(name, type, text);
}

}  // namespace

TEST(NodeMessageDefinition, DefaultTextConversions) {
  struct Case {
    int32_t type;
    std::string text;
    int intValue;
    double doubleValue;
    bool boolValue;
  };
  // Numbers are read from the front, skipping blanks and stopping at the first character that does
  // not fit: "  -42abc" gives -42 and " 1.5e2x" gives 150. Text with no number in front gives 0,
  // and a value too large for an int is held at the maximum. For a bool, "007" is true, while
  // "000" and the word "true" are false.
  const Case cases[] = {
      {NodeMessageDefinition::Int, "  -42abc", -42, 0, false},
      {NodeMessageDefinition::Int, "abc12", 0, 0, false},
      {NodeMessageDefinition::Int, "99999999999", std::numeric_limits<int>::max(), 0, false},
      {NodeMessageDefinition::Double, " 1.5e2x", 0, 150.0, false},
      {NodeMessageDefinition::Double, "none", 0, 0.0, false},
      {NodeMessageDefinition::Bool, "true", 0, 0, false},
      {NodeMessageDefinition::Bool, "1", 0, 0, true},
      {NodeMessageDefinition::Bool, "007", 0, 0, true},
      {NodeMessageDefinition::Bool, "000", 0, 0, false},
  };
  for (const Case& c : cases) {
    const NodeMessageDefinition d = def("p", c.type, c.text);
    int i = -1;
    double x = -1;
    // Starts at the opposite of the expected value, just as the numbers start at -1, so a getter
    // that stores nothing fails the check.
    bool b = !c.boolValue;
    if (c.type == NodeMessageDefinition::Int) {
      EXPECT_FALSE(d.getInt(&i).isError);
      EXPECT_EQ(i, c.intValue) << c.text;
    } else if (c.type == NodeMessageDefinition::Double) {
      EXPECT_FALSE(d.getDouble(&x).isError);
      EXPECT_EQ(x, c.doubleValue) << c.text;
    } else {
      EXPECT_FALSE(d.getBool(&b).isError);
      EXPECT_EQ(b, c.boolValue) << c.text;
    }
  }
  std::string s;
  EXPECT_FALSE(def("p", NodeMessageDefinition::String, " keep me ").getString(&s).isError);
  EXPECT_EQ(s, " keep me ");
  EXPECT_FALSE(def("p", NodeMessageDefinition::Int, "3").getInt().isError) << "the pointer is optional";
}

TEST(NodeMessageDefinition, KindMismatchStoresNothing) {
  struct Case {
    int32_t type;
    ErrorValue (*get)(const NodeMessageDefinition&);
    std::string text;
  };
  const Case cases[] = {
      {NodeMessageDefinition::Int, [](const NodeMessageDefinition& d) { return d.getDouble(); },
       "Message type declared as DOUBLE, but used as 'int'"},
      {NodeMessageDefinition::Double, [](const NodeMessageDefinition& d) { return d.getInt(); },
       "Message type declared as INT, but used as 'double'"},
      {NodeMessageDefinition::String, [](const NodeMessageDefinition& d) { return d.getBool(); },
       "Message type declared as BOOL, but used as 'string'"},
      {NodeMessageDefinition::LumaLu, [](const NodeMessageDefinition& d) { return d.getString(); },
       "Message type declared as STRING, but used as 'lumalu'"},
  };
  for (const Case& c : cases) {
    // The text "1" could be converted to each requested type, so the refusal can come only from
    // the type of the definition.
    const ErrorValue error = c.get(def("p", c.type, "1"));
    EXPECT_TRUE(error.isError);
    EXPECT_EQ(error.message, c.text);
  }
  // On an error the caller's variable keeps its value, so a fallback placed there beforehand
  // survives.
  int untouched = 7;
  EXPECT_TRUE(def("p", NodeMessageDefinition::Bool, "1").getInt(&untouched).isError);
  EXPECT_EQ(untouched, 7);
}

TEST(NodeMessageDefinition, TypeNames) {
  // Tries the numbers just outside the run from 0 to 5 as well; 100 is a separate named type.
  const std::pair<int32_t, std::string> names[] = {{0, "int"},      {1, "double"},   {2, "bool"},
                                                   {3, "string"},   {4, "lumalu"},   {5, "lut16int"},
                                                   {100, "custom"}, {6, "unknown"},  {-1, "unknown"}};
  for (const auto& [type, name] : names) EXPECT_EQ(sefra::messageTypeName(type), name);
}

TEST(NodeParameters, DefinitionsStartAtDefaultsAndKeepTheFirst) {
  NodeParameters params;
  params.addDefinition(def("gain", NodeMessageDefinition::Double, "0.5"));
  params.addDefinition(def("on", NodeMessageDefinition::Bool, "true"));
  params.addDefinition(def("count", NodeMessageDefinition::Int, "12px"));
  params.addDefinition(def("lut", NodeMessageDefinition::LumaLu, "1"));
  // Only the name counts in the lookup. This definition has type 0 and an empty text and still
  // finds the double stored as "gain".
  EXPECT_EQ(params.doubleValue(def("gain", 0, "")), 0.5);
  EXPECT_FALSE(params.boolValue(NodeMessageDefinition::key("on")));
  EXPECT_EQ(params.intValue(NodeMessageDefinition::key("count")), 12);
  EXPECT_FALSE(params.hasDefinition("lut")) << "kinds without a value type are not stored";
  // As the definition was not stored, its message is answered like one with an unknown name.
  EXPECT_EQ(params.processMessage({"lut", boost::any(1)}, kParameterNode).code, Node::MsgUnknownType);

  const auto gain = NodeMessageDefinition::key("gain");
  // Moves the value away from the default and raises the flag, so that a second definition which
  // reset either of them would be noticed.
  ASSERT_EQ(params.processMessage({"gain", boost::any(2.0)}, kParameterNode).code, Node::MsgHandled);
  params.setReportsChange(gain, false);
  params.addDefinition(def("gain", NodeMessageDefinition::String, "x"));
  // Has to come before the doubleValue() call below, since reading the value clears the flag.
  EXPECT_TRUE(params.isChanged(gain)) << "a second definition keeps the flags";
  EXPECT_EQ(params.doubleValue(gain), 2.0) << "a second definition keeps kind and value";
  // The value does change from 2.0 to 3.0. The missing report shows that the second definition
  // kept the reporting setting too.
  EXPECT_FALSE(params.processMessage({"gain", boost::any(3.0)}, kParameterNode).changed);
}

TEST(NodeParameters, MessagesChangeValuesAndFlags) {
  NodeParameters params;
  params.addDefinition(def("gain", NodeMessageDefinition::Double, "1"));
  params.addDefinition(def("name", NodeMessageDefinition::String, "a"));
  const auto gain = NodeMessageDefinition::key("gain");

  // 1.0 equals the converted default, so the message counts as handled, but nothing is reported or
  // flagged.
  auto same = params.processMessage({"gain", boost::any(1.0)}, kParameterNode);
  EXPECT_EQ(same.code, Node::MsgHandled);
  EXPECT_FALSE(same.changed);
  EXPECT_FALSE(same.isError);
  EXPECT_FALSE(params.isChanged(gain));

  auto changed = params.processMessage({"gain", boost::any(4.0)}, kParameterNode);
  EXPECT_EQ(changed.code, Node::MsgHandled);
  EXPECT_TRUE(changed.changed);
  EXPECT_TRUE(params.isChanged(gain));
  EXPECT_TRUE(params.processMessage({"gain", boost::any(4.0)}, kParameterNode).code == Node::MsgHandled);
  EXPECT_TRUE(params.isChanged(gain)) << "an equal value leaves the flag as it was";
  // Returns the value and clears the flag in one step, so code that needs both has to ask
  // isChanged() first.
  EXPECT_EQ(params.doubleValue(gain), 4.0);
  EXPECT_FALSE(params.isChanged(gain)) << "reading clears the flag";

  // A change is detected by comparing with the stored value. NaN is unequal even to itself, so
  // sending it twice reports a change both times.
  const double nan = std::nan("");
  EXPECT_TRUE(params.processMessage({"gain", boost::any(nan)}, kParameterNode).changed);
  EXPECT_TRUE(params.processMessage({"gain", boost::any(nan)}, kParameterNode).changed) << "NaN never equals";

  // Switching the report off silences only the mark in the result. The flag is still raised, so
  // code that polls isChanged() sees the new value.
  params.setReportsChange(NodeMessageDefinition::key("name"), false);
  auto quiet = params.processMessage({"name", boost::any(std::string("b"))}, kParameterNode);
  EXPECT_FALSE(quiet.changed);
  EXPECT_TRUE(params.isChanged(NodeMessageDefinition::key("name")));
  // Clears the flag without reading the value.
  params.resetChanged(NodeMessageDefinition::key("name"));
  EXPECT_FALSE(params.isChanged(NodeMessageDefinition::key("name")));
  EXPECT_EQ(params.stringValue(NodeMessageDefinition::key("name")), "b");
}

TEST(NodeParameters, BadMessagesAreReportedAndStoreNothing) {
  NodeParameters params;
  params.addDefinition(def("gain", NodeMessageDefinition::Double, "1"));
  struct Case {
    NodeMessage message;
    Node::MsgReturnType code;
    std::string text;
  };
  const std::string id = kParameterNode.toString();
  // This is the what() text of the Boost exception, so it follows that library's wording.
  const std::string cast = "(boost::bad_any_cast: failed conversion using boost::any_cast).";
  // The value must have exactly the parameter's type: the int 2 is not widened to a double, and
  // the text "2" is not parsed. An empty value is reported as void. Names are case sensitive, so
  // "Gain" is an unknown message rather than a bad value. The long string type is the spelling
  // used by libstdc++, so that case is tied to it.
  const Case cases[] = {
      {{"gain", boost::any(2)}, Node::MsgInvalidValue, id + ": invalid data type int in message 'gain' " + cast},
      {{"gain", boost::any()}, Node::MsgInvalidValue, id + ": invalid data type void in message 'gain' " + cast},
      {{"gain", boost::any(std::string("2"))}, Node::MsgInvalidValue,
       id + ": invalid data type std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > "
            "in message 'gain' " + cast},
      {{"Gain", boost::any(2.0)}, Node::MsgUnknownType, id + ": unknown message type 'Gain'"},
  };
  for (const Case& c : cases) {
    const auto result = params.processMessage(c.message, kParameterNode);
    EXPECT_EQ(result.code, c.code) << c.text;
    EXPECT_EQ(result.message, c.text);
    EXPECT_TRUE(result.isError);
    EXPECT_FALSE(result.changed);
  }
  // Still the default after four refused messages.
  EXPECT_EQ(params.doubleValue(NodeMessageDefinition::key("gain")), 1.0);
}

TEST(NodeParameters, UnknownKeysThrow) {
  NodeParameters params;
  params.addDefinition(def("gain", NodeMessageDefinition::Double, "1"));
  const auto missing = NodeMessageDefinition::key("gamma");
  // The error quotes 'gamma', so a key has to keep its text for this message. None of these calls
  // adds the missing parameter.
  const std::function<void()> calls[] = {
      [&] { params.boolValue(missing); },         [&] { params.intValue(missing); },
      [&] { params.doubleValue(missing); },       [&] { params.stringValue(missing); },
      [&] { params.isChanged(missing); },         [&] { params.resetChanged(missing); },
      [&] { params.setReportsChange(missing, false); },
  };
  for (const auto& call : calls) {
    try {
      call();
      // Records the failure without leaving the loop, so the remaining accessors are still tried.
      ADD_FAILURE() << "no throw";
    } catch (const ErrorValue& error) {
      EXPECT_EQ(error.message, "Unknown parameter 'gamma'");
    }
  }
  // A known parameter read as the wrong type raises the Boost cast exception, which a handler for
  // ErrorValue alone does not catch.
  EXPECT_THROW(params.intValue(NodeMessageDefinition::key("gain")), boost::bad_any_cast);
}
