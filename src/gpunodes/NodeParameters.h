#pragma once

#include <map>
#include <string>

#include "gpunodes/NodeMessage.h"
#include "gpunodes/NodeMessageDefinition.h"
#include "gpunodes/NodeMessageResult.h"

class ElementIdHashedString;

namespace sefra {

// The parameters a node declares, with their current values, whether each
// was changed by a message since it was last read, and whether such a change
// is reported in the message's result. Parameters are only ever added.
// Used by the thread that drives the node; there is no lock.
class NodeParameters {
 public:
  using Result = NodeMessageResult;

  NodeParameters();
  NodeParameters(const NodeParameters&) = delete;
  NodeParameters& operator=(const NodeParameters&) = delete;
  virtual ~NodeParameters();

  // Declares an int, double, bool or string parameter starting at its default
  // value; other kinds are ignored, and a name already declared keeps its
  // definition, value and flags.
  void addDefinition(const NodeMessageDefinition& definition);
  bool hasDefinition(const std::string& name) const;

  // The current value, clearing the changed flag. Every operation taking a
  // key throws an ErrorValue for an undeclared name; a read of another type
  // than the parameter's throws boost::bad_any_cast.
  bool boolValue(const NodeMessageDefinition& key);
  int intValue(const NodeMessageDefinition& key);
  double doubleValue(const NodeMessageDefinition& key);
  std::string stringValue(const NodeMessageDefinition& key);

  bool isChanged(const NodeMessageDefinition& key) const;
  void resetChanged(const NodeMessageDefinition& key);
  void setReportsChange(const NodeMessageDefinition& key, bool reports);

  // Stores the message's value in the parameter of its name. Never throws for
  // a bad message: an unknown name or a value of the wrong type is reported in
  // the result and leaves the stored value as it was.
  virtual Result processMessage(const NodeMessage& message, const ElementIdHashedString& nodeId);

  // The result for a message whose value has a type its handler cannot take.
  static Result invalidValue(const NodeMessage& message, const ElementIdHashedString& nodeId, const char* reason);

 private:
  template <class T>
  T typedValue(const NodeMessageDefinition& key);
  std::map<NodeMessageDefinition, boost::any>::iterator find(const NodeMessageDefinition& key);
  std::map<std::string, bool>::iterator flag(std::map<std::string, bool>& flags,
                                             const NodeMessageDefinition& key) const;

  std::map<NodeMessageDefinition, boost::any> definitions;
  std::map<std::string, bool> changedFlags;
  std::map<std::string, bool> reportFlags;
};

}  // namespace sefra
