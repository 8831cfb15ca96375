#pragma once

#include <string>

// Names an element (node or port) of the processing-node graph.
class ElementId {
 public:
  virtual ~ElementId();
  virtual std::string toString() const = 0;

 protected:
  ElementId() = default;
  ElementId(const ElementId&) = default;
  ElementId& operator=(const ElementId&) = default;
};
