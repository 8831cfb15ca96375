#pragma once

namespace GuiComponents {

// The application's side of a unit that edits one scalar look parameter.
class ScalarModel {
 public:
  virtual ~ScalarModel();
  // final: the interaction that produced the value has ended.
  virtual void setValue(double value, bool final) = 0;
  virtual double getValue() = 0;
};

}  // namespace GuiComponents
