/*
 * Keeps the current values of a node's parameters and lets messages change them under strict type
 * checks. addDefinition enters a parameter with its parsed default; processMessage finds it by the
 * message's name and, only when the value differs, stores it and raises the changed flag; the
 * typed getters hand out the value and lower that flag. Values, changed flags and report flags sit
 * in three maps filled together under the same names.
 */
#include "gpunodes/NodeParameters.h"

#include <boost/core/demangle.hpp>
#include <exception>
#include <utility>

#include "base/ElementIdHashedString.h"
#include "base/ErrorValue.h"

namespace sefra {

namespace {

// The any made here holds exactly T, which fixes the type that later messages and reads must use.
template <class T>
boost::any initialValue(const NodeMessageDefinition& definition,
                        ErrorValue (NodeMessageDefinition::*getter)(T*) const) {
  T value{};
  const ErrorValue error = (definition.*getter)(&value);
  if (error.isError) throw error;
  return boost::any(value);
}

// Both values cast to the kind's type (a failed cast throws bad_any_cast).
template <class T>
bool equalAs(const boost::any& stored, const boost::any& incoming) {
  return boost::any_cast<const T&>(stored) == boost::any_cast<const T&>(incoming);
}

// Plain == already makes a NaN unequal to everything, itself included.
bool sameValue(int32_t type, const boost::any& stored, const boost::any& incoming) {
  // The declared kind picks the cast, and any_cast converts nothing: an int parameter sent the
  // double 1.0 throws instead of comparing equal to 1.
  switch (type) {
    case NodeMessageDefinition::Int: return equalAs<int>(stored, incoming);
    case NodeMessageDefinition::Double: return equalAs<double>(stored, incoming);
    case NodeMessageDefinition::Bool: return equalAs<bool>(stored, incoming);
    case NodeMessageDefinition::String: return equalAs<std::string>(stored, incoming);
    default: throw ErrorValue("unsupported storage type of key %s", messageTypeName(type));
  }
}

}  // namespace

NodeParameters::NodeParameters() = default;
NodeParameters::~NodeParameters() = default;

void NodeParameters::addDefinition(const NodeMessageDefinition& definition) {
  boost::any value;
  switch (definition.type) {
    case NodeMessageDefinition::Int: value = initialValue<int>(definition, &NodeMessageDefinition::getInt); break;
    case NodeMessageDefinition::Double:
      value = initialValue<double>(definition, &NodeMessageDefinition::getDouble);
      break;
    case NodeMessageDefinition::Bool: value = initialValue<bool>(definition, &NodeMessageDefinition::getBool); break;
    case NodeMessageDefinition::String:
      value = initialValue<std::string>(definition, &NodeMessageDefinition::getString);
      break;
    default: return;
  }
  // emplace leaves an existing entry alone, where an assignment would reset it. Since all three
  // maps gain the name, processMessage can index the flag maps with [] without adding entries.
  definitions.emplace(definition, std::move(value));
  changedFlags.emplace(definition.name, false);
  reportFlags.emplace(definition.name, true);
}

bool NodeParameters::hasDefinition(const std::string& name) const {
  return definitions.count(NodeMessageDefinition::key(name)) != 0;
}

std::map<NodeMessageDefinition, boost::any>::iterator NodeParameters::find(const NodeMessageDefinition& key) {
  const auto found = definitions.find(key);
  if (found == definitions.end()) throw ErrorValue("Unknown parameter '%s'", key.name.c_str());
  return found;
}

// The map is a parameter so that one look-up serves both flag maps; unlike operator[], it throws
// rather than adding an undeclared name.
std::map<std::string, bool>::iterator NodeParameters::flag(std::map<std::string, bool>& flags,
                                                           const NodeMessageDefinition& key) const {
  const auto found = flags.find(key.name);
  if (found == flags.end()) throw ErrorValue("Unknown parameter '%s'", key.name.c_str());
  return found;
}

template <class T>
T NodeParameters::typedValue(const NodeMessageDefinition& key) {
  // Both look-ups come before the write, so reading an undeclared name throws with no flag
  // altered.
  const auto found = find(key);
  flag(changedFlags, key)->second = false;
  return boost::any_cast<T>(found->second);
}

bool NodeParameters::boolValue(const NodeMessageDefinition& key) { return typedValue<bool>(key); }
int NodeParameters::intValue(const NodeMessageDefinition& key) { return typedValue<int>(key); }
double NodeParameters::doubleValue(const NodeMessageDefinition& key) { return typedValue<double>(key); }
std::string NodeParameters::stringValue(const NodeMessageDefinition& key) { return typedValue<std::string>(key); }

// Searches by itself because changedFlags is const here and cannot bind to the non-const reference
// that flag takes.
bool NodeParameters::isChanged(const NodeMessageDefinition& key) const {
  const auto found = changedFlags.find(key.name);
  if (found == changedFlags.end()) throw ErrorValue("Unknown parameter '%s'", key.name.c_str());
  return found->second;
}

void NodeParameters::resetChanged(const NodeMessageDefinition& key) { flag(changedFlags, key)->second = false; }

// Affects only result.changed of later messages; processMessage raises the changed flag either
// way.
void NodeParameters::setReportsChange(const NodeMessageDefinition& key, bool reports) {
  flag(reportFlags, key)->second = reports;
}

NodeParameters::Result NodeParameters::invalidValue(const NodeMessage& message, const ElementIdHashedString& nodeId,
                                                    const char* reason) {
  Result result;
  result.setTyped(NodeMessageCodes::MsgInvalidValue, "%s: invalid data type %s in message '%s' (%s).",
                  nodeId.toString().c_str(), boost::core::demangle(message.second.type().name()).c_str(),
                  message.first.c_str(), reason);
  return result;
}

// With an int parameter at 5, a message of int 5 changes nothing, int 7 is stored and flagged, and
// double 7.0 comes back as MsgInvalidValue with 5 still stored.
NodeParameters::Result NodeParameters::processMessage(const NodeMessage& message, const ElementIdHashedString& nodeId) {
  Result result;
  const auto found = definitions.find(NodeMessageDefinition::key(message.first));
  if (found == definitions.end()) {
    result.setTyped(NodeMessageCodes::MsgUnknownType, "%s: unknown message type '%s'", nodeId.toString().c_str(),
                    message.first.c_str());
    return result;
  }
  bool equal = false;
  // The comparison doubles as the type check: a value that gets past it has the stored type, so
  // the assignment further down cannot change a parameter's type.
  try {
    equal = sameValue(found->first.type, found->second, message.second);
  } catch (const boost::bad_any_cast& cast) {
    return invalidValue(message, nodeId, cast.what());
  } catch (...) {
    // Whatever else the comparison throws, such as the ErrorValue for a kind without storage, also
    // becomes a result instead of reaching the caller.
    result.setTyped(NodeMessageCodes::MsgInvalidValue, "%s: unknown data type %s in message '%s'.",
                    nodeId.toString().c_str(), boost::core::demangle(message.second.type().name()).c_str(),
                    message.first.c_str());
    return result;
  }
  // An equal value leaves an already raised flag raised, as the earlier change may still be
  // unread. NaN never compares equal, so each NaN message counts as a change.
  if (equal) return result;
  changedFlags[message.first] = true;
  found->second = message.second;
  result.changed = reportFlags[message.first];
  return result;
}

}  // namespace sefra
