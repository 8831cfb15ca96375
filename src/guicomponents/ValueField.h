#pragma once

#include <string>

#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include "gui/TextField.h"

namespace GuiComponents {

// A text field that holds one number (int or double): typing is filtered to
// what begins with a number, a point or a comma as the decimal mark; a commit
// takes the text only when it is a number as a whole, clamped to an optional
// range, and shows the value again otherwise. The mouse wheel steps it, and
// every committed value is announced. While the user edits, the field holds
// the keyboard and shows the edit format.
class ValueField : public Gui::TextField {
 public:
  ValueField(Gui::Object* parent, const std::string& displayFormat, const std::string& editFormat);
  ~ValueField() override;

  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mouseWheelEvent(Gui::MouseEvent& event) override;
  bool acceptText(const std::string& newText) override;

  // An empty bound does not limit; the bounds are applied at the next commit.
  void setRange(const boost::any& minimum, const boost::any& maximum);
  // Neither setter announces the value.
  void setValue(int value);
  void setValue(double value);
  // Throw ErrorValue when the field holds the other type.
  int getInt() const;
  double getDouble() const;
  void setEnabled(bool enabled);
  bool isValueEditing() const { return mValueEditing; }
  bool isPointerOver() const { return mPointerOver; }

  boost::signals2::signal<void(const boost::any&)> mValueChanged;

 protected:
  virtual void commitValue();
  virtual void endEditing();
  virtual void parseText();
  virtual void updateText();

  bool isDouble() const { return mValueType == kDouble; }

  bool mPointerOver = false;

 private:
  static constexpr int kInt = 0;
  static constexpr int kDouble = 1;

  void onEditingStarted();
  void onEditingFinished();
  void onEditingCancelled();
  std::string formatted(const std::string& format) const;

  // Copies: a caller's temporary format must not dangle.
  std::string mDisplayFormat;
  std::string mEditFormat;
  boost::any mMinimum;
  boost::any mMaximum;
  int mValueType = kInt;
  int mIntValue = 0;
  double mDoubleValue = 0.0;
  bool mValueEditing = false;
};

}  // namespace GuiComponents
